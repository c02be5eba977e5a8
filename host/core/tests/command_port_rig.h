#pragma once
// A command manager on free loopback ports with every hook wired to known
// values, and a fake control server and a fake sub-controller: plain UDP
// sockets whose ports are the peers' ports, so they get both the replies to
// what they send and what the host pushes to them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "common/base/message.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"
#include "host/core/port/qfw_message_manager.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"

namespace cmdtest {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using RawUdp = testsupport::PlainDatagramSocket;

constexpr uint64_t kHostId = 0x0000554433221100ULL;
constexpr common::TRect kDesktop{0, 0, 3840, 2160};
constexpr common::TRect kWallBounds{-10, 5, 3830, 2170};
constexpr common::TRect kLimit{100, 200, 1920, 1080};

// What the hooks saw, for the cases to check.
struct HookLog {
    std::mutex mutex;  // guards the vectors
    std::vector<uint16_t> ledClockPorts, weatherPorts;
    std::vector<ELoginPush> pushes;
    struct Heartbeat {
        uint16_t sender;
        Bytes data;
        uint16_t port;
    };
    std::vector<Heartbeat> heartbeats;

    template <class T>
    std::vector<T> copy(const std::vector<T>& v) {
        std::lock_guard lock(mutex);
        return v;
    }
};

inline TQFW_Environment wiredEnvironment(std::shared_ptr<HookLog> log) {
    TQFW_Environment e;
    e.appKind = [] { return uint8_t{7}; };
    e.desktopKind = [] { return uint8_t{5}; };
    e.regDevKind = [] { return uint8_t{3}; };
    e.hideSplitLine = [] { return true; };
    e.languageKind = [] { return 3u; };
    e.languageId = [] { return 2052u; };
    e.caseCycling = [] { return true; };
    e.caseCycleKind = [] { return uint8_t{2}; };
    e.viewerColor = [] { return int32_t{0x00112233}; };
    e.wallColor = [] { return int32_t{-2}; };
    e.versionText = [] { return std::u16string(u"2.4.1.7"); };
    e.exePath = [] { return std::u16string(u"/wall/wallhost"); };
    e.systemFolder = [] { return std::u16string(u"/wall/System/"); };
    e.depotFolder = [] { return std::u16string(u"/wall/MaterialFiles/"); };
    e.webListFile = [] { return std::u16string(u"/wall/Bin/HApp/Web.ifm"); };
    e.caseFile = [] { return std::u16string(u"/wall/VPCase/CaseInfo.ifm"); };
    e.cycleTeamFolder = [] { return std::u16string(u"/wall/VCI/"); };
    e.localId = [] { return kHostId; };
    e.desktopRect = [] { return kDesktop; };
    e.maxWallBounds = [] { return kWallBounds; };
    e.limitShown = [] { return true; };
    e.limitRect = [] { return kLimit; };
    e.depotFolders = [] {
        return RDepotFolders{u"/wall/MaterialFiles/", u"/wall/MaterialFiles/Video/", u"/wall/MaterialFiles/Image/",
                             u"/wall/MaterialFiles/Office/"};
    };
    e.clipRect = [] { return kLimit; };
    e.primaryMonitorBounds = [] { return common::TRect{0, 0, 1920, 1080}; };
    return e;
}

// The LED clock and the weather panel as they register once made.
inline void registerLoginInfo(TQFW_MessageManager& port, std::shared_ptr<HookLog> log) {
    port.RegisterLoginInfo(ELoginInfo::LedClock, [log](uint16_t p) {
        std::lock_guard lock(log->mutex);
        log->ledClockPorts.push_back(p);
    });
    port.RegisterLoginInfo(ELoginInfo::Weather, [log](uint16_t p) {
        std::lock_guard lock(log->mutex);
        log->weatherPorts.push_back(p);
    });
}

// The head a local peer sends (the control server's programs build version 18).
inline Bytes peerMessage(uint8_t mainType, uint16_t subType, uint16_t sender, Bytes body = {}) {
    auto head = makeHead(mainType, subType, sender, kComponentHost,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
    head.ACK_b8 = 1;
    Bytes m = head.bytes();
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

struct Rig {
    explicit Rig(CommandPortSettings s = {}, std::function<void(TQFW_Environment&)> adjust = nullptr)
        : hooks(std::make_shared<HookLog>()) {
        s.controlServerPort = server.port();
        s.subControllerPort = subController.port();
        TQFW_Environment env = wiredEnvironment(hooks);
        if (adjust) adjust(env);
        // A free port may be taken between asking and binding; try a few.
        for (int attempt = 0; attempt < 5; ++attempt) {
            s.commandPort = testsupport::freeUdpPort();
            s.discoveryPort = testsupport::freeUdpPort();
            manager = std::make_unique<TQFW_MessageManager>(env, s);
            if (manager->CommandPortActive_b8p()) break;
        }
        registerLoginInfo(*manager, hooks);
    }

    sockaddr_in commandPort() const { return testsupport::loopbackAddress(manager->Settings().commandPort); }
    bool send(const RawUdp& from, const Bytes& m) const { return from.sendTo(commandPort(), m); }

    // Logs a peer in and takes both reply datagrams off its socket. The peer
    // counts as logged in only once the manager has marked it, which may come
    // a moment after the second datagram arrived.
    bool logIn(const RawUdp& peer, uint16_t component) {
        if (!send(peer, peerMessage(kMainSession, 0, component))) return false;
        if (peer.receiveMany(2).size() != 2) return false;
        return testsupport::waitFor([&] {
            return component == kComponentControlServer ? manager->Logined_BXOG_b8p() : manager->Logined_QFW_b8p();
        }, std::chrono::seconds(2));
    }

    RawUdp server;         // plays the control server on its port
    RawUdp subController;  // plays the local sub-controller
    std::shared_ptr<HookLog> hooks;
    std::unique_ptr<TQFW_MessageManager> manager;  // last: goes before the sockets
};

}  // namespace cmdtest
