#pragma once
// A wall with one viewer, a real command port whose deliveries run on this
// test's event loop, the web links on it, and a stand-in webplayer: a script
// in <host>/Bin/HApp/ that notes each command line it was started with and
// then waits to be ended. The test's own UDP socket plays the player's socket.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/base/window_messages.h"
#include "host/contents/web_player_commands.h"
#include "host/contents/web_port_link.h"
#include "host/contents/web_viewer_content.h"
#include "host/core/port/command_port_rows.h"
#include "host/core/tests/command_port_rig.h"
#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/messages.h"

namespace webtest {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr uint64_t kPanelWindow = 0x05A00017;

inline std::vector<std::string> linesOf(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Datagrams that came to a socket while the event loop ran.
inline std::vector<Bytes> pumpReceive(const cmdtest::RawUdp& socket, size_t count, std::chrono::milliseconds timeout) {
    std::vector<Bytes> out;
    viewers::testing::waitDelivering(
        [&] {
            while (auto d = socket.receive(1ms)) out.push_back(*d);
            return out.size() >= count;
        },
        timeout);
    return out;
}

inline Bytes playerMessage(uint8_t mainType, uint16_t subType, const Bytes& body) {
    auto head = makeHead(mainType, subType, kComponentWebPlayer, kComponentHost,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
    head.ACK_b8 = mainType == kMainQuery ? 1 : 0;
    Bytes m = head.bytes();
    m.insert(m.end(), body.begin(), body.end());
    return m;
}
inline Bytes readyMessage(uint64_t window, uint64_t viewer) {
    common::ByteWriter w;
    w.u64(window);
    w.u64(viewer);
    return playerMessage(kMainQuery, contents::kWebReady, w.take());
}
inline Bytes pageLoadedMessage(uint64_t window, uint64_t viewer, std::u16string_view url) {
    common::ByteWriter w;
    w.u64(window);
    w.u64(viewer);
    writeCountedString(w, url);
    return playerMessage(kMainQuery, contents::kWebPageLoaded, w.take());
}
inline Bytes heartbeatMessage(uint64_t window, uint64_t viewer) {
    common::ByteWriter w;
    w.u64(window);
    w.u64(viewer);
    return playerMessage(kMainForward, 6004, w.take());
}

struct WebRig {
    // layout empty: the monitors of the display the case runs on.
    // policy: how a player that ends is brought back.
    explicit WebRig(const std::string& layout = viewers::testing::gridLayout(1, 1),
                    contents::RestartPolicy policy = {})
        : wall(layout) {
        receiver = std::make_unique<platform::MessageReceiver>("web-test");
        receiver->table().route(kMsgWallCommand, [](platform::MessageEvent& e) { runPortDelivery(e); });
        port = std::make_unique<cmdtest::Rig>(CommandPortSettings{}, [this](TQFW_Environment& e) {
            e.postToMainWindow = [target = receiver.get()](int m, int64_t w, int64_t l, auto payload) {
                return platform::postMessage(target, m, w, l, std::move(payload));
            };
        });
        links = contents::makeWebLinks(*port->manager);
        writePlayer();
        launcher = std::make_unique<contents::TPlayerLauncher>(contents::TPlayerLauncher::Settings{host.path(), 2s, policy});
        contents::WebViewerServices s;
        s.launcher = launcher.get();
        s.links = links.get();
        s.nextCounter = [this] { return ++counter; };
        s.captureWidth = [] { return 1280; };
        s.loginFolder = host.path() / "System" / "WebLogon";
        s.depotFolder = host.path() / "MaterialFiles";
        s.windowIdOf = [](const QWidget*) { return kPanelWindow; };
        s.pointer = [this] { return pointer; };
        contents::registerWebViewer(wall.face().contentMakers(), s);
        viewer = wall.viewers()[0];
    }
    // The viewers stop their pages (ending the stand-ins) before the launcher goes.
    ~WebRig() { viewer->StopPlay(true); }
    // It ends by itself with code 3 once "end.<pid>" is in its folder.
    void writePlayer() {
        const auto dir = host.path() / "Bin" / "HApp";
        fs::create_directories(dir);
        const auto program = dir / "webplayer";
        std::ofstream(program) << "#!/bin/sh\n"
                                  "printf '%s\\n' \"$1\" >> starts\n"
                                  "trap 'exit 0' TERM\n"
                                  "while [ ! -e \"end.$$\" ]; do sleep 0.05; done\n"
                                  "exit 3\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    std::vector<std::string> starts() const { return linesOf(host.path() / "Bin" / "HApp" / "starts"); }
    bool waitStarts(size_t n) {
        return viewers::testing::waitDelivering([&] { return starts().size() >= n; }, 5s);
    }
    contents::TWebViewer* proxy() const {
        auto* c = dynamic_cast<const contents::TWebViewerContent*>(viewer->content());
        return c ? c->proxy() : nullptr;
    }
    bool send(const cmdtest::RawUdp& from, const Bytes& m) { return port->send(from, m); }
    // Lets the port's deliveries run: a query nobody else answers goes last.
    void settle() { viewers::testing::waitDelivering([] { return false; }, 150ms); }

    viewers::testing::WallRig wall;
    testsupport::ScratchDir host;
    std::unique_ptr<platform::MessageReceiver> receiver;
    std::unique_ptr<cmdtest::Rig> port;
    std::shared_ptr<contents::TWebLinks> links;
    std::unique_ptr<contents::TPlayerLauncher> launcher;
    viewers::TWindowViewer* viewer = nullptr;
    uint32_t counter = 40;
    QPoint pointer{-5000, -5000};
    cmdtest::RawUdp player;  // the stand-in's UDP socket
};

}  // namespace webtest
