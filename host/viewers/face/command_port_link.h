#pragma once
// Joins the viewer engine to the host's command port: the viewer set goes to
// the two local peers through it, and it pushes the set once after each
// control-server login. Header only: the command port lives in the host's
// core, which links the viewers, not the other way round.
#include <chrono>
#include <functional>
#include <span>

#include "common/base/message.h"
#include "host/core/port/qfw_message_manager.h"
#include "host/viewers/face/viewer_engine.h"

namespace viewers {

// The links to fill into ViewerLinks before the engine is made.
inline void linkPeers(ViewerLinks& links, TQFW_MessageManager& port) {
    links.sendToQFW = [&port](std::span<const uint8_t> m) {
        return port.SendDataToQFW(m.data(), static_cast<uint32_t>(m.size()), true);
    };
    links.sendToBXOG = [&port](std::span<const uint8_t> m) {
        return port.SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true);
    };
}

// For a command port that goes before the viewers (the host's shut-down
// closes it first and stops the previews after): every send asks for the
// port and is refused (-1) once it is gone.
inline void linkPeers(ViewerLinks& links, std::function<TQFW_MessageManager*()> port) {
    links.sendToQFW = [port](std::span<const uint8_t> m) {
        TQFW_MessageManager* p = port();
        return p ? p->SendDataToQFW(m.data(), static_cast<uint32_t>(m.size()), true) : -1;
    };
    links.sendToBXOG = [port](std::span<const uint8_t> m) {
        TQFW_MessageManager* p = port();
        return p ? p->SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true) : -1;
    };
}

// The login push runs on the command port's own thread, which must not touch
// the viewers: it sends the set as last pushed from the main thread.
inline void registerAllViewerInfoPush(TWindowViewerFace& face, TQFW_MessageManager& port) {
    port.RegisterLoginPush(ELoginPush::AllViewerInfo, [&face, &port] {
        const auto m = face.lastAllViewerInfo(kComponentControlServer);
        port.SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true);
    });
}

// Query 473 answered with the same message, for whoever asked, from the wall
// as it is. The command port's thread waits this long for the main thread.
constexpr std::chrono::milliseconds kAllViewerInfoAnswerTimeout{500};
inline std::vector<uint8_t> allViewerInfoAnswer(TWindowViewerFace& face, uint16_t requester) {
    return face.currentAllViewerInfo(requester, kAllViewerInfoAnswerTimeout);
}

}  // namespace viewers
