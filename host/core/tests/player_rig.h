#pragma once
// The host's content proxies with their real surroundings in one process: a
// wall of viewers, the command port on a free port (the stand-in players are
// told it), the player links on its heartbeat rows, the launcher over a
// scratch host folder that holds the stand-in clipdeck and pictureplayer, and
// the host's mutex, which players watch. Everything inside a network of the
// test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/config/host_names.h"
#include "common/base/window_messages.h"
#include "host/contents/player_launcher.h"
#include "host/contents/player_links.h"
#include "host/contents/proxy_environment.h"
#include "host/core/port/player_link_rows.h"
#include "host/core/tests/command_port_rig.h"
#include "host/viewers/tests/viewer_rig.h"
#include "platform/presence.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"

namespace playertest {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The lines of a stand-in's log that start with prefix, prefix cut off.
inline std::vector<std::string> logged(const fs::path& file, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : linesOf(file))
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

class PlayerRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        hostMutex_ = platform::NamedMutex::claim(kHostMutexName);
        ASSERT_TRUE(hostMutex_);
        wall_ = std::make_unique<viewers::testing::WallRig>(viewers::testing::gridLayout(1, 1), viewers::ViewerLinks{},
                                                            wallConfig());
        receiver_ = std::make_unique<platform::MessageReceiver>("players");
        receiver_->table().route(kMsgWallCommand, [](platform::MessageEvent& e) { runPortDelivery(e); });
        port_ = std::make_unique<cmdtest::Rig>(CommandPortSettings{}, [this](TQFW_Environment& e) {
            e.postToMainWindow = [target = receiver_.get()](int m, int64_t w, int64_t l, auto payload) {
                return platform::postMessage(target, m, w, l, std::move(payload));
            };
        });
        launcher_ = std::make_unique<contents::TPlayerLauncher>(
            contents::TPlayerLauncher::Settings{host_.path(), 300ms, restartPolicy()});
        contents::registerContentMakers(face().contentMakers(), {launcher_.get(), [this] { return ++counter_; }});
        contents::PlayerLinkEnvironment env;
        env.face = &face();
        env.caseShowing = [this] { return caseShowing_; };
        links_ = registerPlayerLinks(*port_->manager, std::move(env));
        install("Bin/Ruqo", "clipdeck", "");
        install("Bin/HApp", "pictureplayer", "");
    }
    void TearDown() override {
        wall_.reset();  // the proxies stop before the launcher goes
        launcher_.reset();
        testsupport::endProcessesRunningFrom(host_.path());
    }

    // The wall's settings, for a case that needs other ones.
    virtual viewers::ViewerConfig wallConfig() const { return {}; }
    // How players that end are brought back, for a case that needs other pauses.
    virtual contents::RestartPolicy restartPolicy() const { return {}; }

    // The stand-in under name in folder, with its [FAKE] settings.
    void install(const std::string& folder, const std::string& name, const std::string& settings) {
        const auto dir = host_.path() / folder;
        fs::create_directories(dir);
        fs::copy_file(FAKE_PLAYER, dir / name, fs::copy_options::overwrite_existing);
        std::ofstream(dir / (name + ".ini")) << "[FAKE]\nPORT=" << port_->manager->Settings().commandPort
                                             << "\nBEATMS=100\n" << settings;
    }
    fs::path logOf(const std::string& name) const {
        return host_.path() / (name == "clipdeck" ? "Bin/Ruqo" : "Bin/HApp") / (name + ".log");
    }
    // A regular file in the scratch folder.
    fs::path mediaFile(const std::string& name) {
        const auto p = host_.path() / "media" / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
        return p;
    }
    viewers::TWindowViewerFace& face() { return wall_->face(); }
    viewers::TWindowViewer& viewer() { return *wall_->viewers().front(); }
    bool waitDelivering(const std::function<bool()>& c, std::chrono::milliseconds t = 5s) {
        return viewers::testing::waitDelivering(c, t);
    }
    // What reached sock while the main thread ran for the time given.
    std::vector<Bytes> collect(const testsupport::PlainDatagramSocket& sock, std::chrono::milliseconds during) {
        std::vector<Bytes> got;
        waitDelivering([&] {
            while (auto d = sock.receive(5ms)) got.push_back(*d);
            return false;
        }, during);
        return got;
    }
    sockaddr_in commandPort() const { return port_->commandPort(); }
    bool send(const testsupport::PlainDatagramSocket& from, const Bytes& m) { return from.sendTo(commandPort(), m); }

    testsupport::ScratchDir host_;
    std::optional<platform::NamedMutex> hostMutex_;
    std::unique_ptr<contents::TPlayerLauncher> launcher_;
    std::unique_ptr<contents::PlayerLinks> links_;
    std::unique_ptr<viewers::testing::WallRig> wall_;
    std::unique_ptr<cmdtest::Rig> port_;
    std::unique_ptr<platform::MessageReceiver> receiver_;
    uint32_t counter_ = 41;
    bool caseShowing_ = false;
};

}  // namespace playertest
