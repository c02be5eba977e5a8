// The real host's case, web-site and program lists as the control server gets
// them after its login: byte for byte from the files, and nothing before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/core/start/host_paths.h"
#include "host/core/tests/host_process_rig.h"
#include "host/panel/lists/website_list_file.h"
#include "host/panel/lists/website_list_view.h"
#include "host/viewers/cases/preview_case_info.h"
#include "platform/files.h"
#include "platform/presence.h"
#include "platform/secret_store.h"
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

Bytes head(uint16_t subType, size_t size, uint8_t count, uint16_t value16 = 0) {
    return {0x57, 0x4B, 32, 0, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), 0, 0, 0, 1,
            static_cast<uint8_t>(subType), 0, 1, 0, 0x36, 0x75, 0x3E, 0x75,
            static_cast<uint8_t>(value16), static_cast<uint8_t>(value16 >> 8), count, 0, 0, 0};
}

Bytes withHead(uint16_t subType, uint8_t count, const Bytes& body, uint16_t value16 = 0) {
    auto m = head(subType, 24 + body.size(), count, value16);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

class PanelListsProcess : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        // The host finds its key under the user's configuration folder.
        useOwnConfigFolder();
        server_.SetPort_u16p(12421);
        ASSERT_TRUE(server_.Open(false, "127.0.0.1"));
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
    std::map<uint16_t, Bytes> listsSeen(std::chrono::milliseconds within,
                                        const std::set<uint16_t>& wanted = {202, 206, 208}) {
        std::map<uint16_t, Bytes> seen;
        testsupport::waitFor([&] {
            const auto d = receive(100ms);
            if (d && d->size() >= 24 && (*d)[9] == 1) {
                const uint16_t sub = static_cast<uint16_t>((*d)[10] | (*d)[11] << 8);
                if (wanted.contains(sub)) seen[sub] = *d;
            }
            return seen.size() == wanted.size();
        }, within);
        return seen;
    }
    void endHost(int pid) {
        platform::endProcess(pid, 5s);
        std::erase(started_, pid);
        ASSERT_TRUE(testsupport::waitFor([] { return !platform::isWindowPresent(kHostWindowCaption); }, 10s));
    }

    TServerSocket_UDP server_;
};

TEST_F(PanelListsProcess, ListsFollowTheLoginByteForByte) {
    write(tvi() / "ti.ifm", fileOf({u"新闻网", u"http://例子.cn", u"2", u"1", u"管理", u"plainÖld", u"Y45"}));
    write(tvi() / "Ai.ifm", fileOf({u"77", u"画图", u"/usr/bin/gimp", u"-n", u"警报"}));
    const auto webFile = platform::readFile(tvi() / "ti.ifm", 1 << 20).bytes;
    startAndWait();
    EXPECT_TRUE(listsSeen(3s).empty()) << "a list went out before the control server logged in";
    login();
    const auto seen = listsSeen(10s, {206, 208});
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
    EXPECT_TRUE(listsSeen(3s).empty()) << "a list went out before the control server logged in";
    login();
    const auto seen = listsSeen(10s);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.at(202), head(202, 24, 0, 0xFFFF)) << "not cycling: $FFFF";
    EXPECT_EQ(seen.at(206), head(206, 24, 0));
    EXPECT_EQ(seen.at(208), head(208, 24, 0));
}

viewers::RPreviewCaseInfo storedCase(uint64_t id, std::u16string name, std::u16string background,
                                     std::vector<uint32_t> titles) {
    viewers::RPreviewCaseInfo c;
    c.Head_r.ID_u64 = id;
    c.CaseName_pc16 = std::move(name);
    c.BackgroundImageFile_pc16 = std::move(background);
    c.TitleIDs_pu8 = std::move(titles);
    return c;
}

void u16le(Bytes& b, uint16_t v) { b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
void u32le(Bytes& b, uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(v >> s));
}

TEST_F(PanelListsProcess, CaseListFollowsTheLoginByteForByte) {
    auto first = storedCase(0x0102030405060708ULL, u"晨会", u"/墙/天空.png", {7, 0xA1B2C3D4});
    first.Head_r.Checked_b8 = true;
    first.Head_r.CycleTime_u16 = 0x1234;
    first.Head_r.Plans_au32[2] = 8 * 3600 + 5;  // a time stored for a day left off
    auto second = storedCase(42, u"Über Nacht", u"", {});
    second.Head_r.CycleTime_u16 = 10;
    const std::vector<viewers::RPreviewCaseInfo> cases{first, second};
    write(hostpaths::caseFile(tree_.path()), viewers::encodeCaseFile(cases));
    startAndWait();
    EXPECT_TRUE(listsSeen(3s, {202}).empty()) << "the case list went out before the control server logged in";
    login();
    const auto seen = listsSeen(10s, {202});
    ASSERT_EQ(seen.size(), 1u);

    Bytes body = {8, 7, 6, 5, 4, 3, 2, 1, 1, 2, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int d = 0; d < 8; ++d) u32le(body, d == 2 ? 8 * 3600 + 5 : 0);
    counted(body, u"晨会");
    counted(body, u"/墙/天空.png");
    u32le(body, 7);
    u32le(body, 0xA1B2C3D4);
    body.insert(body.end(), {42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (int d = 0; d < 8; ++d) u32le(body, 0);
    counted(body, u"Über Nacht");
    u16le(body, 2);
    u16le(body, 0);
    EXPECT_EQ(seen.at(202), withHead(202, 2, body, 0xFFFF));
}

// Passwords sealed with the user's key open again in a host started later;
// one written in clear by an older panel goes out as it was.
TEST_F(PanelListsProcess, ARestartedHostSendsTheSameSitesAndPasswords) {
    const platform::SecretStore store;  // the key file under the test's own configuration folder
    ASSERT_TRUE(store.ready());
    std::vector<panel::RWebsiteSite> sites(2);
    sites[0] = {u"内网", u"https://intra.example", 0, true, u"admin", u"pässwörd-1", true, 45, {}};
    sites[1] = {u"Wiki", u"https://wiki.example", 1, true, u"guest", u"", false, 30, {}};
    const auto file = panel::encodeWebsiteFile(sites, store);
    ASSERT_TRUE(file);
    write(tvi() / "ti.ifm", *file);
    const auto clear = utf16(u"pässwörd-1");
    ASSERT_EQ(std::search(file->begin(), file->end(), clear.begin(), clear.end()), file->end());
    const auto expected = panel::websiteListMessage(sites);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "restarted");
        const int pid = startHost();
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
        EXPECT_TRUE(listsSeen(2s, {206}).empty()) << "the site list went out before the control server logged in";
        login();
        const auto seen = listsSeen(10s, {206});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.at(206), expected);
        endHost(pid);
    }
    EXPECT_EQ(platform::readFile(tvi() / "ti.ifm", 1 << 20).bytes, *file);
}

}  // namespace
