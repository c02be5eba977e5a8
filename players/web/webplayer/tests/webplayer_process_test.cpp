// The real webplayer on a test wall against its fake peers and a local site:
// what it announces, what it shows in the viewer's window, and when it ends.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "platform/foreign_window.h"
#include "players/web/webplayer/page_positions.h"
#include "players/web/webplayer/tests/webplayer_rig.h"
#include "testsupport/fake_peers.h"
#include "testsupport/row_name.h"

namespace webtest {
namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

struct WebPlayerProcess : ::testing::Test {
    void SetUp() override {
        if (!rig.skip.empty()) GTEST_SKIP() << rig.skip;
        host = std::make_unique<FakeHost>();
        ASSERT_TRUE(host->ok());
    }
    // Starts the player and takes its two ready messages.
    void startReady(const std::u16string& url, bool sandboxOff = true) {
        ASSERT_TRUE(rig.start(rig.line(url), sandboxOff));
        for (int i = 0; i < 2; ++i) {
            auto ready = host->waitFor(kMainQuery, 290, 60s);
            ASSERT_TRUE(ready) << "ready " << i;
            ASSERT_EQ(ready->size(), 40u);
            formWindow = common::ByteReader(std::span<const uint8_t>(*ready).subspan(24)).u64();
            EXPECT_NE(formWindow, 0u);
            EXPECT_EQ(common::ByteReader(std::span<const uint8_t>(*ready).subspan(32)).u64(), kViewer);
        }
    }
    uint64_t formWindow = 0;
    bool alive() { return platform::isProcessRunning(rig.pid); }
    PlayerRig rig;
    std::unique_ptr<FakeHost> host;
    LocalSite site;
};

TEST_F(WebPlayerProcess, AnnouncesShowsAndNavigatesInTheViewer) {
    startReady(site.url("/red"));
    auto loaded = host->waitFor(kMainQuery, 291, 30s);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(urlOf291(*loaded), site.url("/red"));
    EXPECT_TRUE(rig.shows(kRed, 60s)) << std::hex << rig.centre();

    ASSERT_TRUE(host->send(FakeHost::showUrl(site.url("/green"), 1)));
    loaded = host->waitFor(kMainQuery, 291, 30s);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(urlOf291(*loaded), site.url("/green"));
    EXPECT_TRUE(rig.shows(kGreen, 60s)) << std::hex << rig.centre();

    common::ByteWriter id;
    id.u64(88);
    ASSERT_TRUE(host->send(FakeHost::command(716, 0, id.take())));
    const auto again = host->waitFor(kMainQuery, 290, 30s);
    ASSERT_TRUE(again);
    EXPECT_EQ(common::ByteReader(std::span<const uint8_t>(*again).subspan(32)).u64(), 88u);
    const auto beat = host->waitFor(kMainForward, 6004, 30s);
    ASSERT_TRUE(beat);
    EXPECT_EQ(common::ByteReader(std::span<const uint8_t>(*beat).subspan(32)).u64(), 88u);

    // A heartbeat answer for another play ends it.
    host->replyToken = kToken + 1;
    host->waitFor(kMainForward, 6004, 30s);
    EXPECT_TRUE(rig.ended(30s));
}

struct CloseRow {
    const char* name;
    int before;  // 0 none, 704 or 701 sent first
    int closesNeeded;
};
class WebPlayerClose : public WebPlayerProcess, public ::testing::WithParamInterface<CloseRow> {};

TEST_P(WebPlayerClose, ADeferredCloseActsAfterItsCount) {
    startReady(site.url("/red"));
    if (GetParam().before == 704) { ASSERT_TRUE(host->send(FakeHost::command(704))); }
    if (GetParam().before == 701) { ASSERT_TRUE(host->send(FakeHost::showUrl(site.url("/green"), 1))); }
    for (int i = 1; i < GetParam().closesNeeded; ++i) {
        ASSERT_TRUE(host->send(FakeHost::command(700, 200)));
        EXPECT_FALSE(rig.ended(700ms)) << "ended after close " << i;
    }
    ASSERT_TRUE(host->send(FakeHost::command(700, 200)));
    EXPECT_TRUE(rig.ended(30s));
}

INSTANTIATE_TEST_SUITE_P(Table, WebPlayerClose,
                         ::testing::Values(CloseRow{"RightAfterStart", 0, 2}, CloseRow{"AfterRelayout", 704, 1},
                                           CloseRow{"AfterAUrl", 701, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedRow {
    const char* name;
    bool closeField;
    uint64_t viewer;
};
class WebPlayerRefused : public WebPlayerProcess, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(WebPlayerRefused, EndsSilently) {
    ASSERT_TRUE(rig.start(rig.line(site.url("/red"), GetParam().viewer, GetParam().closeField)));
    const auto code = platform::waitForChildExit(rig.pid, 30s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
    EXPECT_FALSE(host->next(300ms));
}

INSTANTIATE_TEST_SUITE_P(Table, WebPlayerRefused,
                         ::testing::Values(RefusedRow{"NoTwelfthSemicolon", false, kViewer},
                                           RefusedRow{"ViewerZero", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebPlayerProcess, APageThatNeverLoadsLeavesItHeartbeating) {
    startReady(site.url("/never"));
    EXPECT_TRUE(host->waitFor(kMainForward, 6004, 8s));
    EXPECT_TRUE(host->waitFor(kMainForward, 6004, 8s));
    EXPECT_TRUE(alive());
}

// The README's commands run the wall as root, where the page engine's
// sandbox refuses to start: the player turns it off by itself.
TEST_F(WebPlayerProcess, AsRootShowsThePageWithoutBeingToldToDropTheSandbox) {
    if (::geteuid() != 0) GTEST_SKIP() << "not running as root";
    startReady(site.url("/red"), false);
    EXPECT_TRUE(rig.shows(kRed, 30s)) << std::hex << rig.centre();
    EXPECT_TRUE(alive());
}

// A loopback port that takes connections and never answers: a page on it
// never finishes loading.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 16) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    std::u16string url() const { return platform::toUtf16("http://127.0.0.1:" + std::to_string(port_) + "/"); }
    bool ok() const { return port_ != 0; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// The X tree as the wall's server has it, read with this test's own connection.
struct WallDisplay {
    explicit WallDisplay(const std::string& name) { ::setenv("DISPLAY", name.c_str(), 1); }
    ~WallDisplay() { ::unsetenv("DISPLAY"); }
};

bool isChildOf(uint64_t window, uint64_t parent) {
    const auto children = platform::childWindowsOf(parent);
    return std::find(children.begin(), children.end(), window) != children.end();
}

// A page that never finishes must not leave the player's own window over
// the wall: it is docked into the viewer when the load timer ends.
TEST_F(WebPlayerProcess, APageThatNeverFinishesIsDockedWhenItsTimerEnds) {
    SilentPort silent;
    ASSERT_TRUE(silent.ok());
    startReady(silent.url());
    WallDisplay display(rig.wall->display());
    EXPECT_TRUE(testsupport::waitFor([&] { return isChildOf(formWindow, rig.playWindow); }, 15s))
        << "the player's window is not inside the viewer's";
    EXPECT_FALSE(host->waitFor(kMainQuery, 291, 500ms)) << "the page was never meant to load";
}

// A 716 naming no viewer (0) is not taken: the player still hears the host.
TEST_F(WebPlayerProcess, ANewViewerIdOfZeroLeavesItListening) {
    startReady(site.url("/red"));
    ASSERT_TRUE(rig.shows(kRed, 30s));
    common::ByteWriter id;
    id.u64(0);
    ASSERT_TRUE(host->send(FakeHost::command(716, 0, id.take())));
    ASSERT_TRUE(host->send(FakeHost::showUrl(site.url("/green"), 1)));
    EXPECT_TRUE(rig.shows(kGreen, 30s)) << std::hex << rig.centre();
    const auto beat = host->waitFor(kMainForward, 6004, 30s);
    ASSERT_TRUE(beat);
    EXPECT_EQ(common::ByteReader(std::span<const uint8_t>(*beat).subspan(32)).u64(), kViewer);
}

// What a 701 may name: the shown page stays for anything but a web page or
// a file of the player's material depot, and no script of it runs.
struct AddressRow {
    const char* name;
    std::u16string (*url)(const fs::path& tree);
};
class WebPlayerAddress : public WebPlayerProcess, public ::testing::WithParamInterface<AddressRow> {};

TEST_P(WebPlayerAddress, ARefusedAddressLeavesThePageAsItWas) {
    const fs::path tree = rig.folder.path();
    const std::string green = "<html><body style='margin:0;background:#00ff00'>"
                              "<div style='height:4000px'></div></body></html>";
    fs::create_directories(tree / "MaterialFiles" / "Web");
    std::ofstream(tree / "MaterialFiles" / "Web" / "green.html") << green;
    std::ofstream(tree / "outside.html") << green;
    startReady(site.url("/red"));
    ASSERT_TRUE(rig.shows(kRed, 30s));
    ASSERT_TRUE(host->waitFor(kMainQuery, 291, 30s));
    const std::u16string refused = GetParam().url(tree);
    ASSERT_TRUE(host->send(FakeHost::showUrl(refused, 1)));
    // Nothing may change: the page stays red, nothing reports a new page
    // and the script's request never reaches the site.
    const bool changed = testsupport::waitFor([&] { return rig.centre() != kRed || !site.posts().empty(); }, 5s);
    EXPECT_FALSE(changed) << "shows " << std::hex << rig.centre() << ", " << site.posts().size() << " requests";
    EXPECT_FALSE(host->waitFor(kMainQuery, 291, 100ms)) << "a page was loaded";

    // A file of the depot is a page like any other.
    const std::u16string depotPage = u"file://" + platform::toUtf16((tree / "MaterialFiles/Web/green.html").string());
    ASSERT_TRUE(host->send(FakeHost::showUrl(depotPage, 1)));
    EXPECT_TRUE(rig.shows(kGreen, 30s)) << std::hex << rig.centre();
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebPlayerAddress,
    ::testing::Values(
        AddressRow{"JavaScript",
                   [](const fs::path&) {
                       return std::u16string(
                           u"javascript:document.body.style.background='#00ff00';fetch('/posted?user=js&pass=x')");
                   }},
        AddressRow{"FileOutsideTheDepot",
                   [](const fs::path& t) { return u"file://" + platform::toUtf16((t / "outside.html").string()); }},
        AddressRow{"FileClimbingOut",
                   [](const fs::path& t) {
                       return u"file://" + platform::toUtf16((t / "MaterialFiles/Web/%2e%2e/%2e%2e/outside.html").string());
                   }},
        AddressRow{"Data", [](const fs::path&) { return std::u16string(u"data:text/html,<body bgcolor=lime>"); }}),
    testsupport::RowName{});

// The position file the lock (713) wrote, whole: a save in progress is a
// temporary file beside it, renamed over it once written.
std::optional<Bytes> savedPosition(const fs::path& pos) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pos, ec)) {
        if (e.path().extension() != ".ppi") continue;
        auto read = platform::readFile(e.path(), 4096);
        if (read.status == platform::FileRead::Status::Read) return std::move(read.bytes);
    }
    return std::nullopt;
}

TEST_F(WebPlayerProcess, ScrollingStopsAtZeroAndTheLockSavesThePosition) {
    startReady(site.url("/red"));
    ASSERT_TRUE(host->waitFor(kMainQuery, 291, 30s));
    ASSERT_TRUE(rig.shows(kRed, 60s));
    const auto pos = rig.folder.path() / "Bin" / "HApp" / "Pos";
    // Locks again until a save later than after on the player's own clock
    // comes, and gives its position.
    auto lockAfter = [&](double after) -> std::optional<webplayer::RPagePosition> {
        std::optional<webplayer::RPagePosition> got;
        testsupport::waitFor([&] {
            host->send(FakeHost::command(713));
            const auto until = std::chrono::steady_clock::now() + 100ms;
            while (std::chrono::steady_clock::now() < until) {
                const auto bytes = savedPosition(pos);
                got = bytes ? webplayer::decodePagePosition(*bytes) : std::nullopt;
                if (got && got->saved > after) return true;
                std::this_thread::yield();
            }
            return false;
        }, 30s);
        return got && got->saved > after ? got : std::nullopt;
    };
    ASSERT_TRUE(host->send(FakeHost::command(712)));  // up, from 0
    // The player's scroll timer (100 ms) ticks while its loop serves the locks;
    // half a second of its own time holds several upward steps.
    const auto first = lockAfter(0);
    ASSERT_TRUE(first) << "no position saved";
    for (auto at = first; at->saved - first->saved < 0.5 / 86400;) {
        at = lockAfter(at->saved);
        ASSERT_TRUE(at) << "no later position saved";
        ASSERT_EQ(at->y, 0) << "scrolled up past the top";
    }
    ASSERT_TRUE(host->send(FakeHost::command(709)));  // right
    double last = 0;
    ASSERT_TRUE(testsupport::waitFor([&] {
        const auto at = lockAfter(last);
        if (at) last = at->saved;
        return at && at->x > 0;
    }, 60s)) << "never scrolled right";
    ASSERT_TRUE(host->send(FakeHost::command(708)));
    ASSERT_TRUE(host->send(FakeHost::command(713)));
    ASSERT_TRUE(lockAfter(last));
    const auto read = savedPosition(pos);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1088u);
    const int32_t x = common::ByteReader(*read).i32();
    const int32_t y = common::ByteReader(std::span<const uint8_t>(*read).subspan(4)).i32();
    EXPECT_GT(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(WebPlayerProcess, AutoLoginFillsTheFormExactlyOnceAndKeepsTheSecret) {
    const std::u16string secret = u"p'a\\s\"s\nword";
    startReady(u"about:blank");
    ASSERT_TRUE(host->send(FakeHost::showUrl(
        site.url("/login") + u"\r\nAutoLogon:ann\r\n" + secret + u"\r\nuser\r\npass#1\r\ngo\r\n", 1)));
    ASSERT_TRUE(testsupport::waitFor([&] { return !site.posts().empty(); }, 30s));
    std::this_thread::sleep_for(1500ms);
    const auto posts = site.posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].first, "ann");
    EXPECT_EQ(posts[0].second, platform::toUtf8(secret));
    // Nothing the player wrote or sent holds it.
    const std::string needle = "word";
    for (auto& e : fs::recursive_directory_iterator(rig.folder.path())) {
        if (!e.is_regular_file() || e.path() == rig.program) continue;
        const auto bytes = platform::readFile(e.path(), 1 << 20).bytes;
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find(needle), std::string::npos) << e.path();
    }
    while (auto d = host->next(500ms)) {
        std::u16string wide;
        for (size_t i = 0; i + 1 < d->size(); i += 2) wide += static_cast<char16_t>((*d)[i] | ((*d)[i + 1] << 8));
        EXPECT_EQ(wide.find(u"word"), std::u16string::npos);
    }
}

TEST_F(WebPlayerProcess, TheLoginFileFormWorksAlikeAndIsGoneAfter) {
    const std::string body = "ann\r\np'a\\s\"s\nword\r\nuser\r\npass#1\r\ngo\r\n";
    const auto file = rig.folder.path() / "logon-1";
    ASSERT_EQ(platform::replaceFile(file, std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()),
                                    platform::FileAccess::OwnerOnly),
              0);
    startReady(site.url("/login") + u"\r\nAutoLogonFile:" + platform::toUtf16(file.string()));
    ASSERT_TRUE(testsupport::waitFor([&] { return !site.posts().empty(); }, 30s));
    EXPECT_EQ(site.posts().at(0).second, "p'a\\s\"s\nword");
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace webtest
