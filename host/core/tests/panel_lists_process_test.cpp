// The real host's web-site and program lists as the control server gets them
// after its login: byte for byte from the files, and nothing before it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/core/tests/host_process_rig.h"
#include "platform/files.h"
#include "platform/presence.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes utf16(std::u16string_view text) {
    Bytes b;
    for (char16_t c : text) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    return b;
}

Bytes fileOf(std::initializer_list<std::u16string_view> lines) {
    std::u16string text;
    for (auto l : lines) (text += l) += u"\r\n";
    return utf16(text);
}

void counted(Bytes& b, std::u16string_view s) {
    const auto length = static_cast<uint16_t>(s.size() * 2 + 2);
    b.push_back(static_cast<uint8_t>(length));
    b.push_back(static_cast<uint8_t>(length >> 8));
    const auto chars = utf16(s);
    b.insert(b.end(), chars.begin(), chars.end());
    b.push_back(0);
    b.push_back(0);
}

Bytes head(uint16_t subType, size_t size, uint8_t count) {
    return {0x57, 0x4B, 32, 0, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), 0, 0, 0, 1,
            static_cast<uint8_t>(subType), 0, 1, 0, 0x36, 0x75, 0x3E, 0x75, 0, 0, count, 0, 0, 0};
}

Bytes withHead(uint16_t subType, uint8_t count, const Bytes& body) {
    auto m = head(subType, 24 + body.size(), count);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

class PanelListsProcess : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        // The host finds its key under the user's configuration folder.
        if (const char* before = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = before;
        ::setenv("XDG_CONFIG_HOME", (tree_.path() / "config").c_str(), 1);
        server_.SetPort_u16p(12421);
        ASSERT_TRUE(server_.Open(false, "127.0.0.1"));
    }
    void TearDown() override {
        HostProcessTest::TearDown();
        if (oldConfig_) ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
    fs::path tvi() const { return tree_.path() / "System" / "TVI"; }
    void write(const fs::path& p, const Bytes& b) {
        fs::create_directories(p.parent_path());
        ASSERT_EQ(platform::replaceFile(p, b), 0);
    }
    void startAndWait() {
        startHost();
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    }
    std::optional<Bytes> receive(std::chrono::milliseconds timeout) {
        Bytes got(70000);
        sockaddr_in from{};
        const int32_t n = server_.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from,
                                                static_cast<uint32_t>(timeout.count()));
        if (n <= 0) return std::nullopt;
        got.resize(static_cast<size_t>(n));
        return got;
    }
    void login() {
        auto bytes = makeHead(kMainSession, 0, kComponentControlServer, kComponentHost, 24, kVersionServerAndPlayers)
                         .bytes();
        bytes[8] = 1;  // ACK
        ASSERT_TRUE(testsupport::waitFor([&] {
            server_.SendBuffer("127.0.0.1", 36963, bytes.data(), static_cast<int32_t>(bytes.size()));
            const auto d = receive(300ms);
            return d && d->size() == 28;
        }, 15s));
    }
    // The lists of these sub types seen within the time, by sub type.
    std::map<uint16_t, Bytes> listsSeen(std::chrono::milliseconds within) {
        std::map<uint16_t, Bytes> seen;
        testsupport::waitFor([&] {
            const auto d = receive(100ms);
            if (d && d->size() >= 24 && (*d)[9] == 1) {
                const uint16_t sub = static_cast<uint16_t>((*d)[10] | (*d)[11] << 8);
                if (sub == 206 || sub == 208) seen[sub] = *d;
            }
            return seen.size() == 2;
        }, within);
        return seen;
    }

    TServerSocket_UDP server_;
    std::optional<std::string> oldConfig_;
};

TEST_F(PanelListsProcess, ListsFollowTheLoginByteForByte) {
    write(tvi() / "ti.ifm", fileOf({u"新闻网", u"http://例子.cn", u"2", u"1", u"管理", u"plainÖld", u"Y45"}));
    write(tvi() / "Ai.ifm", fileOf({u"77", u"画图", u"/usr/bin/gimp", u"-n", u"警报"}));
    const auto webFile = platform::readFile(tvi() / "ti.ifm", 1 << 20).bytes;
    startAndWait();
    EXPECT_TRUE(listsSeen(3s).empty()) << "a list went out before the control server logged in";
    login();
    const auto seen = listsSeen(10s);
    ASSERT_EQ(seen.size(), 2u);

    Bytes site = {2};
    counted(site, u"新闻网");
    counted(site, u"http://例子.cn");
    site.push_back(1);
    counted(site, u"管理");
    counted(site, u"plainÖld");
    site.insert(site.end(), {1, 45, 0, 0, 0});
    EXPECT_EQ(seen.at(206), withHead(206, 1, site));

    Bytes program = {77, 0, 0, 0, 0, 0, 0, 0};
    for (auto s : {u"画图", u"/usr/bin/gimp", u"-n", u"警报"}) counted(program, s);
    EXPECT_EQ(seen.at(208), withHead(208, 1, program));
    EXPECT_EQ(platform::readFile(tvi() / "ti.ifm", 1 << 20).bytes, webFile) << "loading rewrote the file";
}

TEST_F(PanelListsProcess, EmptyListsSendTheBareHead) {
    startAndWait();
    login();
    const auto seen = listsSeen(10s);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.at(206), head(206, 24, 0));
    EXPECT_EQ(seen.at(208), head(208, 24, 0));
}

}  // namespace
