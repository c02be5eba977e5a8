#pragma once
// docplayer as a process in a host tree of the test's own, inside the test's
// private network, beside a stand-in host that holds the host's window,
// mutex and command port as the real one does and records the heartbeats.
#include <gtest/gtest.h>

#include <QObject>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "players/office/docplayer/tests/office_fixtures.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace docplayer::testing {

using Bytes = std::vector<uint8_t>;

struct Datagram {
    Bytes bytes;
    sockaddr_in from{};
};

class HostStandIn {
public:
    HostStandIn() {
        testsupport::guiApp();
        mutex_ = platform::NamedMutex::claim("KWX_Qalvorend");
        window_ = platform::WindowPresence::claim("KWX_QDMX", &target_);
        port_.SetPort_u16p(36963);
        // The && chain opens the port only once both claims have succeeded, so ok() answers for
        // all three.
        ok_ = mutex_ && window_ && port_.Open(false, "127.0.0.1");
    }
    bool ok() const { return ok_; }
    std::optional<Datagram> next(std::chrono::milliseconds timeout) {
        Datagram d;
        // No UDP payload reaches 65536 bytes, so nothing is cut off; a time-out, an error and an
        // empty datagram all come back as nullopt.
        d.bytes.resize(65536);
        const int32_t n = port_.ReceiveBuffer(d.bytes.data(), 65536, d.from, static_cast<uint32_t>(timeout.count()));
        if (n <= 0) return std::nullopt;
        d.bytes.resize(size_t(n));
        return d;
    }
    void command(const sockaddr_in& to, uint16_t subType, int16_t v16 = 0, int32_t v32 = 0) {
        auto h = makeHead(kMainCommand, subType, kComponentHost, kComponentOfficePlayer);
        h.Value_n16 = v16;
        h.Value_n32 = v32;
        const auto b = h.bytes();
        port_.SendBuffer(to, b.data(), int32_t(b.size()));
    }
    void vanish() {
        window_.reset();
        mutex_.reset();
    }

private:
    // Declared before window_, which was given its address, so that it is destroyed after it.
    QObject target_;
    std::optional<platform::NamedMutex> mutex_;
    std::optional<platform::WindowPresence> window_;
    TServerSocket_UDP port_;
    bool ok_ = false;
};

class DocplayerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        namespace fs = std::filesystem;
        fs::create_directories(host_.path() / "Bin/HApp");
        fs::copy_file(DOCPLAYER, program());
        fs::create_directories(host_.path() / "System/Office");
        fs::create_directories(fixtureDir() / "cache");
        // The link leads out of the scratch tree, so conversions stored through it outlive the
        // test and serve the next one.
        fs::create_directory_symlink(fixtureDir() / "cache", host_.path() / "System/Office/Cache");
        standIn_.emplace();
        ASSERT_TRUE(standIn_->ok());
    }
    void TearDown() override {
        for (int pid : started_) platform::endProcess(pid, std::chrono::seconds(3));
        // Sweeps up what still runs from the tree without being listed in started_.
        testsupport::endProcessesRunningFrom(host_.path());
    }
    std::filesystem::path program() const { return host_.path() / "Bin/HApp/docplayer"; }
    int start(const std::string& line) {
        const auto child = platform::spawnProcess(program(), {line});
        EXPECT_TRUE(child);
        started_.push_back(child.pid);
        return child.pid;
    }
    // The whole line is a single argument: 42, 7, 8, /a.odt and kind 1 give
    // ;qvrOffice_9;42;7;8;/a.odt;1;0;4321;0;0,0,640,480;0;2052;Y; with the default tail.
    static std::string line(uint64_t viewer, uint64_t play, uint64_t cover, const std::filesystem::path& file, int kind,
                            const std::string& tail = "0;2052;Y;") {
        return ";qvrOffice_9;" + std::to_string(viewer) + ";" + std::to_string(play) + ";" + std::to_string(cover) + ";" +
               file.string() + ";" + std::to_string(kind) + ";0;4321;0;0,0,640,480;" + tail;
    }
    // The next heartbeat at the host, within timeout.
    std::optional<Datagram> heartbeat(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            auto d = standIn_->next(std::chrono::milliseconds(100));
            if (!d) continue;
            const auto h = RMessageHead_Head::read(d->bytes);
            if (h && h->MainType_e8 == 9 && h->SubType_e16 == 6004) return d;
        }
        return std::nullopt;
    }

    testsupport::ScratchDir host_;
    // Optional because its constructor opens a socket, which must wait until SetUp has entered the
    // private network.
    std::optional<HostStandIn> standIn_;
    std::vector<int> started_;
};

}  // namespace docplayer::testing
