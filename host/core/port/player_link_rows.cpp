#include "host/core/port/player_link_rows.h"

#include "host/contents/player_commands.h"
#include "host/contents/player_links.h"
#include "host/core/port/qfw_message_manager.h"
#include "host/viewers/face/window_viewer_face.h"

std::unique_ptr<contents::PlayerLinks> registerPlayerLinks(TQFW_MessageManager& port,
                                                           viewers::TWindowViewerFace& face) {
    contents::PlayerLinkEnvironment env;
    env.face = &face;
    env.caseShowing = [&face] { return face.CaseShowing_b8p(); };
    return registerPlayerLinks(port, std::move(env));
}

std::unique_ptr<contents::PlayerLinks> registerPlayerLinks(TQFW_MessageManager& port,
                                                           contents::PlayerLinkEnvironment env) {
    env.reply = [&port](const sockaddr_in& to, std::span<const uint8_t> m) {
        port.SendDataTo(to, m.data(), static_cast<int32_t>(m.size()));
    };
    auto links = std::make_unique<contents::PlayerLinks>(std::move(env));
    contents::PlayerLinks* l = links.get();
    port.RegisterHeartbeat(kComponentMediaPlayer, contents::kMediaHeartbeatBytes,
                           [l](const RWallCommand& m) { l->mediaHeartbeat(m.Data_pu8, m.PeerAddrIn_r); });
    port.RegisterHeartbeat(kComponentPicturePlayer, contents::kPictureHeartbeatBytes,
                           [l](const RWallCommand& m) { l->pictureHeartbeat(m.Data_pu8, m.PeerAddrIn_r); });
    return links;
}
