#pragma once
// A helper program (clock or weather panel) as a process on a test wall, in a
// network of the test's own, with the host played by the test: its window and
// mutex (testsupport::FakePeer) and its player port 36963, where the helper's
// heartbeats and reports arrive and from which the test sends commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "common/config/host_names.h"
#include "common/net/udp_server.h"
#include "platform/process.h"
#include "platform/screen_capture.h"
#include "testsupport/fake_peers.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"

namespace helper::rig {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

class HelperOnWall : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        wall_ = std::make_unique<testsupport::TestWall>(1, 1, 1920, 1080);
        if (!wall_->started()) GTEST_SKIP() << wall_->failure();
        ::setenv("DISPLAY", wall_->display().c_str(), 1);
        // The host's names; its player port is ours below.
        role_ = {kHostWindowCaption, kHostMutexName, testsupport::freeUdpPort()};
        presence_ = std::make_unique<testsupport::FakePeer>(role_);
        ASSERT_TRUE(presence_->ok());
        port_.SetPort_u16p(36963);
        ASSERT_TRUE(port_.Open(false, "127.0.0.1"));
    }
    void TearDown() override {
        for (int pid : started_) platform::endProcess(pid, 3s);
    }

    // Copies the staged program into a scratch folder (with the Config.ini
    // text beside it) and starts it there on the wall.
    int start(const std::string& program, const std::string& commandLine, const std::string& config = {}) {
        const auto copy = dir_.path() / program;
        if (!std::filesystem::exists(copy))  // a second start runs the same copy
            std::filesystem::copy_file(std::filesystem::path(WALL_STAGE_DIR) / "Bin/HApp" / program, copy);
        if (!config.empty()) std::ofstream(dir_.path() / "Config.ini") << config;
        const char* old = std::getenv("QT_QPA_PLATFORM");
        const std::string kept = old ? old : "";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        const auto child = platform::spawnProcess(copy, {commandLine}, dir_.path());
        if (old) ::setenv("QT_QPA_PLATFORM", kept.c_str(), 1);
        else ::unsetenv("QT_QPA_PLATFORM");
        EXPECT_TRUE(child) << program;
        if (child) started_.push_back(child.pid);
        return child.pid;
    }

    // The next datagram of that sub type on the player port; records the sender.
    std::optional<Bytes> next(uint16_t subType, std::chrono::milliseconds timeout = 10s) {
        std::optional<Bytes> got;
        testsupport::waitFor([&] {
            Bytes buffer(4096);
            sockaddr_in from{};
            const int32_t n = port_.ReceiveBuffer(buffer.data(), int32_t(buffer.size()), from, 50);
            if (n < int32_t(kMessageHeadSize)) return false;
            buffer.resize(size_t(n));
            helper_ = from;
            const auto head = RMessageHead_Head::read(buffer);
            if (!head || head->SubType_e16 != subType) return false;
            got = std::move(buffer);
            return true;
        }, timeout);
        return got;
    }
    void send(uint16_t subType, int16_t v16, int32_t v32 = 0, const Bytes& body = {}) {
        auto head = makeHead(kMainCommand, subType, kComponentHost, 0, uint32_t(kMessageHeadSize + body.size()));
        head.Value_n16 = v16;
        head.Value_n32 = v32;
        auto bytes = head.bytes();
        bytes.insert(bytes.end(), body.begin(), body.end());
        port_.SendBuffer(helper_, bytes.data(), int32_t(bytes.size()));
    }
    static Bytes point(int32_t x, int32_t y) {
        common::ByteWriter w;
        w.i32(x);
        w.i32(y);
        return w.take();
    }
    static std::pair<int32_t, int32_t> positionOf(const Bytes& report) {
        common::ByteReader r(std::span<const uint8_t>(report).subspan(26));
        const int32_t x = r.i32();
        return {x, r.i32()};
    }
    bool ends(int pid, std::chrono::milliseconds timeout) {
        return platform::waitForChildExit(pid, timeout).has_value();
    }
    // The desktop pixel (0xRRGGBB) at x, y; 0xffffffff on failure.
    uint32_t screenAt(int x, int y) {
        if (!grabber_) grabber_ = platform::ScreenGrabber::open().grabber;
        uint32_t pixel = 0;
        if (!grabber_ || !grabber_->grab({x, y, x + 1, y + 1}, &pixel, 4)) return 0xffffffff;
        return pixel & 0xffffff;
    }
    // How many pixels of the rectangle are near white (drawn text).
    int whiteIn(int left, int top, int width, int height) {
        if (!grabber_) grabber_ = platform::ScreenGrabber::open().grabber;
        if (!grabber_) return -1;
        std::vector<uint32_t> pixels(size_t(width * height));
        if (!grabber_->grab({left, top, left + width, top + height}, pixels.data(), size_t(width) * 4)) return -1;
        int white = 0;
        for (uint32_t p : pixels)
            if ((p & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && ((p >> 16) & 0xff) > 200) ++white;
        return white;
    }

    std::unique_ptr<testsupport::TestWall> wall_;
    testsupport::FakePeerRole role_{};
    std::unique_ptr<testsupport::FakePeer> presence_;
    TServerSocket_UDP port_;
    sockaddr_in helper_{};
    testsupport::ScratchDir dir_;
    std::vector<int> started_;
    std::unique_ptr<platform::ScreenGrabber> grabber_;
};

}  // namespace helper::rig
