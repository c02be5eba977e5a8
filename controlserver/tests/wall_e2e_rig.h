#pragma once
// The real host with the real control server it starts itself, run from a
// scratch copy of the staged tree inside a network namespace of the case's
// own, and consoles that speak to the server on TCP 32123 as consoles do.
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "controlserver/tests/console_rig.h"
#include "controlserver/tests/net_server_rig.h"
#include "host/core/tests/depot_rig.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/stderr_to_file.h"
#include "testsupport/wait.h"

namespace csrvtest {

namespace fs = std::filesystem;

constexpr uint16_t kConsolePort = 32123;

// The login reply as the consoles read it; the full form carries the fields
// marked so, the short one leaves them zero or empty.
struct LoginReply {
    uint64_t hostId = 0;
    uint64_t loginId = 0;
    std::array<int32_t, 4> desktop{};
    std::array<int32_t, 4> limitWall{};
    std::array<uint8_t, 6> kinds{};  // AppKind ... CaseCycleKind
    uint16_t spare = 0;
    int32_t viewerColor = 0;
    int32_t wallColor = 0;
    std::vector<std::u16string> texts;  // Version ... ViewerCycleTeamsPath, then the MAC (full)
};

inline std::array<int32_t, 4> readRect(common::ByteReader& r) {
    std::array<int32_t, 4> rect{};
    for (auto& v : rect) v = r.i32();
    return rect;
}

// nullopt unless the message is exactly the accepted reply of the form asked.
inline std::optional<LoginReply> parseLoginReply(const Bytes& m, bool full) {
    const auto head = RMessageHead_Head::read(m);
    if (!head || head->MainType_e8 != kMainSession || head->SubType_e16 != 1 || head->Head_r.Size_u32 != m.size())
        return std::nullopt;
    common::ByteReader r(m);
    r.skip(kMessageHeadSize);
    LoginReply reply;
    if (full) reply.hostId = r.u64();
    reply.loginId = r.u64();
    if (full) {
        reply.desktop = readRect(r);
        reply.limitWall = readRect(r);
    }
    for (auto& k : reply.kinds) k = r.u8();
    reply.spare = r.u16();
    reply.viewerColor = r.i32();
    reply.wallColor = r.i32();
    for (int i = 0; i < (full ? 8 : 7); ++i) {
        auto text = readCountedString(r);
        if (!text) return std::nullopt;
        reply.texts.push_back(std::move(*text));
    }
    if (r.failed() || r.remaining() != 0) return std::nullopt;
    return reply;
}

// The MAC text of a card as the system writes it, read from the card itself.
inline std::string cardMac(const char* name) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    const bool read = fd >= 0 && ::ioctl(fd, SIOCGIFHWADDR, &request) == 0;
    if (fd >= 0) ::close(fd);
    if (!read) return {};
    const auto* b = reinterpret_cast<const uint8_t*>(request.ifr_hwaddr.sa_data);
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

struct ConsoleLogin {
    testsupport::PlainStream stream;
    Bytes reply;  // the whole first answer
};

class WallE2E : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        fs::create_directories(tree_.path() / "Config");
    }
    void TearDown() override {
        if (host_ > 0) platform::endProcess(host_, std::chrono::seconds(5));
        testsupport::endProcessesRunningFrom(tree_.path());
    }
    void writeConfig(const std::string& text) { std::ofstream(tree_.path() / "Config/SysCfg.ini") << text; }
    // Headless unless a display is given; the children inherit the choice.
    // With a log, what the host and the programs it starts write to standard
    // error goes there.
    void startHost(const std::string& display = {}, const fs::path& log = {}) {
        if (display.empty()) {
            ::unsetenv("DISPLAY");
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        } else {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        }
        std::optional<testsupport::StderrToFile> redirect;
        if (!log.empty()) redirect.emplace(log);
        const auto started = platform::spawnProcess(tree_.path() / "wallhost", {}, tree_.path());
        ASSERT_TRUE(started);
        host_ = started.pid;
    }
    // The first answer to a login, on fresh connections until one comes: the
    // server gives none while it is not yet logged in to the host.
    std::optional<ConsoleLogin> loginAnswer(std::u16string_view user, std::u16string_view password,
                                            uint16_t sender = kComponentMultiConsole, uint8_t kind = 2,
                                            std::chrono::milliseconds within = std::chrono::seconds(60)) {
        std::optional<ConsoleLogin> got;
        testsupport::waitFor(
            [&] {
                auto s = testsupport::PlainStream::connectTo(kConsolePort, std::chrono::seconds(1));
                if (!s || !s.sendAll(loginRequest(user, password, sender, kind))) return false;
                auto answer = readMessage(s, std::chrono::milliseconds(1500));
                if (answer) got = ConsoleLogin{std::move(s), std::move(*answer)};
                return got.has_value();
            },
            within);
        return got;
    }
    // A console logged in with the account of the case; its id, 0 on failure.
    uint64_t logIn(testsupport::PlainStream& out, uint16_t sender = kComponentMultiConsole, uint8_t kind = 2,
                   LoginReply* replyOut = nullptr) {
        auto answer = loginAnswer(user_, password_, sender, kind);
        if (!answer) return 0;
        const bool full = sender == kComponentMultiConsole && (kind == 1 || kind == 2);
        const auto reply = parseLoginReply(answer->reply, full);
        if (!reply) return 0;
        out = std::move(answer->stream);
        if (replyOut) *replyOut = *reply;
        return reply->loginId;
    }
    // Logs in and sends ready.
    uint64_t readyConsole(testsupport::PlainStream& out, uint16_t sender = kComponentMultiConsole,
                          LoginReply* reply = nullptr) {
        const uint64_t id = logIn(out, sender, 2, reply);
        if (id != 0 && !out.sendAll(head(kMainSession, 4, kMessageHeadSize, sender))) return 0;
        return id;
    }

    testsupport::ScratchTree tree_;
    std::u16string user_ = u"admin";
    std::u16string password_;
    int host_ = 0;
};

// Reads the console's messages, with a heartbeat each second so the login
// stays, until a viewer list (212) arrives; its viewer count.
inline std::optional<int32_t> nextViewerList(testsupport::PlainStream& s, std::chrono::milliseconds within,
                                             uint16_t sender = kComponentMultiConsole) {
    const uint64_t until = platform::GetTickCount64() + static_cast<uint64_t>(within.count());
    uint64_t lastHeart = 0;
    while (platform::GetTickCount64() < until) {
        if (platform::GetTickCount64() - lastHeart >= 1000) {
            if (!s.sendAll(head(kMainSession, 5, kMessageHeadSize, sender))) return std::nullopt;
            lastHeart = platform::GetTickCount64();
        }
        const auto m = readMessage(s, std::chrono::milliseconds(300));
        if (!m) continue;
        const auto h = RMessageHead_Head::read(*m);
        if (h && h->MainType_e8 == kMainQuery && h->SubType_e16 == 212) return h->Value_n32;
    }
    return std::nullopt;
}

// Whether a viewer list with count viewers arrives: a change of the wall may
// be pushed in steps (a split frees the old viewers before it makes the new).
inline bool viewerListReaches(testsupport::PlainStream& s, int32_t count, std::chrono::milliseconds within,
                              uint16_t sender = kComponentMultiConsole) {
    const uint64_t until = platform::GetTickCount64() + static_cast<uint64_t>(within.count());
    while (platform::GetTickCount64() < until) {
        const auto left = std::chrono::milliseconds(until - platform::GetTickCount64());
        if (nextViewerList(s, left, sender) == count) return true;
    }
    return false;
}

// 2300 as the console sends it: the wall PC's own path of the file to copy in, at 35.
inline Bytes copyInRequest(uint64_t loginId, const fs::path& source) {
    auto m = withLogin(kMainFile, 2300, 32, loginId);
    putU16(m, 16, kComponentHost);
    common::ByteWriter w(m);
    const auto path = depotrig::wide(source);
    w.u8(0);  // video
    w.u16(static_cast<uint16_t>(2 * path.size()));
    for (const char16_t c : path) w.u16(c);
    w.u16(0);
    putI32(m, 4, static_cast<int32_t>(m.size()));
    return m;
}

}  // namespace csrvtest
