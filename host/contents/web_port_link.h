#pragma once
// Joins the web links to the host's command port: ready (290) and page
// loaded (291) as query rows, the web player's heartbeat as its sender's row,
// the heartbeat answers sent from the port's own socket. Header only: the
// command port lives in the host's core, which links the contents.
#include "host/contents/web_links.h"
#include "host/contents/web_player_commands.h"
#include "host/core/port/qfw_message_manager.h"

namespace contents {

inline std::shared_ptr<TWebLinks> makeWebLinks(TQFW_MessageManager& port) {
    auto links = std::make_shared<TWebLinks>([&port](const sockaddr_in& to, std::span<const uint8_t> d) {
        return port.SendDataTo(to, d.data(), static_cast<int32_t>(d.size())) == static_cast<int32_t>(d.size());
    });
    const std::shared_ptr<TWebLinks>& l = links;
    port.RegisterQuery(kWebReady, kWebReadyBytes,
                       [l](const RWallCommand& m) { l->onReady(m.Data_pu8, m.PeerAddrIn_r); });
    port.RegisterQuery(kWebPageLoaded, kWebPageLoadedMinBytes,
                       [l](const RWallCommand& m) { l->onPageLoaded(m.Data_pu8, m.PeerAddrIn_r); });
    port.RegisterHeartbeat(kComponentWebPlayer, kWebHeartbeatMinBytes,
                           [l](const RWallCommand& m) { l->onHeartbeat(m.Data_pu8, m.PeerAddrIn_r); });
    return links;
}

}  // namespace contents
