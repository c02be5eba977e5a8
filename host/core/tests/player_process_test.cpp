// The real host starting the stand-in clipdeck for a console's play command
// (519), linking it by its heartbeats and steering it; on a test wall the
// player draws into the viewer's own X window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>

#include <QImage>

#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/core/tests/host_process_rig.h"
#include "host/viewers/face/viewer_info.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/test_wall.h"
#include "testsupport/tree_processes.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Opens and reads the whole file again on each call, so a wait can poll it while a player is still
// writing. A file that does not exist yet gives an empty list, which the waits take as "not yet".
// With prefix "recv 600 " the line "recv 600 kind 0" comes back as "kind 0".
std::vector<std::string> logged(const fs::path& file, const std::string& prefix) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

// A field counts only once its semicolon is found: "a;b;" gives two fields, "a;b" only "a", and
// ";;" two empty ones. The size checks on the result therefore also check the closing semicolon.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = line.find(';', from)) != std::string::npos; from = at + 1) out.push_back(line.substr(from, at - from));
    return out;
}

// Plays the control server towards a real host: commands go out over UDP, and what came of them is
// read back from the log the player writes beside itself. The order is fake() first, then start(),
// then firstViewer(), whose id the commands carry in their body.
class HostPlaysMedia : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        // A skip in the base's SetUp returns from that function only, so it has to be asked for
        // here before anything is built on the tree.
        if (IsSkipped()) return;
        const auto dir = tree_.path() / "Bin/Ruqo";
        fs::create_directories(dir);
        fs::copy_file(FAKE_PLAYER, dir / "clipdeck", fs::copy_options::overwrite_existing);
        // One byte is enough, as the tests compare only the path. The stream creates no folders,
        // so the Video folder has to be in the tree already.
        clip_ = tree_.path() / "MaterialFiles/Video/clip.mp4";
        std::ofstream(clip_) << "x";
    }
    // Writes the whole file anew, so settings of an earlier call do not add up. The settings are
    // complete lines, each with its own line end, and land in the [FAKE] section.
    void fake(const std::string& settings) {
        std::ofstream(tree_.path() / "Bin/Ruqo/clipdeck.ini") << "[FAKE]\nBEATMS=100\n" << settings;
    }
    fs::path log() const { return tree_.path() / "Bin/Ruqo/clipdeck.log"; }
    // A failed ASSERT in here leaves this function only and the test runs on; the check for a
    // viewer id of 0 after firstViewer() is what then stops it.
    void start() {
        startHost();
        // UDP keeps nothing for a receiver that is not there yet, so no command goes out before
        // the host's window shows that it is up.
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 15s));
        socket_.SetPort_u16p(12421);
        ASSERT_TRUE(socket_.Open(false, "127.0.0.1"));
    }
    // Nothing tells the sender whether the datagram arrived. Tests have to wait for the effect,
    // and repeat the command where the host may not be ready to pass it on.
    void send(uint16_t subType, uint8_t kind, int16_t value, const std::vector<uint8_t>& body) {
        common::ByteWriter w;
        // The length in the head covers head and body: a stop, whose body is the 8-byte viewer id,
        // is announced as 24 + 8 = 32.
        auto head = makeHead(kMainCommand, subType, kComponentControlServer, kComponentHost,
                             static_cast<uint32_t>(24 + body.size()), kVersionServerAndPlayers);
        head.Head_r.Kind_u8 = kind;
        head.Value_n16 = value;
        head.writeTo(w);
        w.bytes(body);
        const auto m = w.take();
        socket_.SendBuffer("127.0.0.1", 36963, m.data(), static_cast<int32_t>(m.size()));
    }
    // The first viewer's id, from the viewer set (query 473, answered with 212).
    uint64_t firstViewer() {
        // Stays 0 when no usable answer comes in 15 s; callers assert on that before they use the
        // id.
        uint64_t id = 0;
        testsupport::waitFor([&] {
            // The query is built and sent again on each round, since a datagram can get lost and
            // an early answer may not list a viewer yet.
            common::ByteWriter w;
            auto head = makeHead(kMainQuery, 473, kComponentControlServer, kComponentHost, 24, kVersionServerAndPlayers);
            head.ACK_b8 = 1;
            head.writeTo(w);
            const auto q = w.take();
            socket_.SendBuffer("127.0.0.1", 36963, q.data(), static_cast<int32_t>(q.size()));
            std::vector<uint8_t> got(65536);
            sockaddr_in from{};
            // Takes one datagram after another until a receive brings nothing, so other messages
            // queued before the answer are passed over instead of being mistaken for it.
            for (int n; (n = socket_.ReceiveBuffer(got.data(), 65536, from, 300)) > 0;) {
                const auto h = RMessageHead_Head::read(std::span(got.data(), static_cast<size_t>(n)));
                // The id is the 8 bytes at offset 32, behind the 24-byte head and 8 more bytes, so
                // a datagram shorter than 40 bytes must not be read that far.
                if (h && h->SubType_e16 == 212 && h->Value_n32 > 0 && n >= 40) {
                    common::ByteReader r(got.data() + 32, 8);
                    id = r.u64();
                    return true;
                }
            }
            return false;
        }, 15s);
        return id;
    }
    // The body is the viewer id followed by the counted UTF-16 path. Kind 0 makes the 519 a media
    // play; HostShowsPicture::show sends the same command with Kind 1.
    void play(uint64_t viewer) {
        common::ByteWriter body;
        body.u64(viewer);
        writeCountedString(body, clip_.u16string());
        send(519, 0, 0, body.take());
    }

    fs::path clip_;
    TServerSocket_UDP socket_;
};

TEST_F(HostPlaysMedia, APlayCommandStartsClipdeckWhichLinksAndIsSteered) {
    fake("");
    start();
    const uint64_t viewer = firstViewer();
    ASSERT_NE(viewer, 0u);
    play(viewer);
    // Also guards the front() below, which must not be called on an empty list.
    ASSERT_TRUE(testsupport::waitFor([&] { return !logged(log(), "arg ").empty(); }, 10s)) << "clipdeck not started";
    const auto f = fieldsOf(logged(log(), "arg ").front());
    ASSERT_EQ(f.size(), 8u);
    EXPECT_TRUE(std::regex_match(f[0], std::regex("qvrPlayer_[1-9][0-9]*"))) << f[0];
    // The pattern refuses 0, leading zeros and a minus sign, so an id printed as a signed negative
    // number fails here.
    EXPECT_TRUE(std::regex_match(f[1], std::regex("[1-9][0-9]*"))) << "unsigned window id " << f[1];
    EXPECT_EQ(f[2], clip_.string());
    EXPECT_TRUE(f[3] == "1" || f[3] == "0") << f[3];
    EXPECT_EQ(f[4], "0") << "a console's play starts without sound";
    EXPECT_EQ(f[5], "0");
    EXPECT_EQ(f[6], std::to_string(viewer));
    // Ten digits alone do not keep the number within 32 bits: 4294967295 passes both checks,
    // 4294967296 matches the pattern and fails only the comparison below.
    EXPECT_TRUE(std::regex_match(f[7], std::regex("[1-9][0-9]{0,9}"))) << f[7];
    EXPECT_LE(std::stoull(f[7]), 0xFFFFFFFFull);

    // Linked, the sound command reaches it as 615, its Kind the sound flag.
    ASSERT_TRUE(testsupport::waitFor([&] {
        // Sent again on each round: a sound command that comes before the link exists does not
        // reach the player, and the test cannot see the moment of linking. Once one has arrived,
        // the next command is sent just once.
        common::ByteWriter body;
        body.u64(viewer);
        send(526, 1, 40, body.take());
        return !logged(log(), "recv 615 kind 1 value 40").empty();
    }, 10s)) << "no volume reached the player: not linked";
    common::ByteWriter off;
    off.u64(viewer);
    send(526, 0, 25, off.take());
    ASSERT_TRUE(testsupport::waitFor([&] { return !logged(log(), "recv 615 kind 0 value 25").empty(); }, 5s));

    common::ByteWriter stop;
    stop.u64(viewer);
    send(520, 0, 0, stop.take());
    ASSERT_TRUE(testsupport::waitFor([&] { return !logged(log(), "quit").empty(); }, 5s));
    ASSERT_TRUE(testsupport::waitFor([&] { return logged(log(), "recv 600 ").size() >= 3; }, 5s));
    // The 20 characters compared are exactly "kind 0 value 0 size "; the size itself is left open.
    for (const auto& l : logged(log(), "recv 600 ")) EXPECT_EQ(l.substr(0, 20), "kind 0 value 0 size ") << l;
}

// On the test wall the window id is the viewer's real X window: the
// stand-in makes its window of a known colour inside it.
TEST_F(HostPlaysMedia, OnTheTestWallClipdeckDrawsIntoTheViewersWindow) {
    testsupport::TestWall wall{1, 1, 640, 480};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    constexpr uint32_t kColour = 0x00C03A7B;
    // The colour goes into the settings as a decimal number, 12597883 for 0x00C03A7B.
    fake("COLOUR=" + std::to_string(kColour) + "\n");
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    // Copied into a string because the pointer from getenv may no longer hold once setenv has run.
    // The changed environment is needed only while start() launches the host, which inherits it.
    const std::string keptQpa = qpa ? qpa : "";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    start();
    if (keptQpa.empty()) ::unsetenv("QT_QPA_PLATFORM");
    else ::setenv("QT_QPA_PLATFORM", keptQpa.c_str(), 1);
    ::unsetenv("DISPLAY");
    const uint64_t viewer = firstViewer();
    ASSERT_NE(viewer, 0u);
    play(viewer);
    ASSERT_TRUE(testsupport::waitFor([&] { return !logged(log(), "drawn ").empty(); }, 10s));
    EXPECT_NE(logged(log(), "drawn ").front(), "0") << "the window id named no window";
    const uint64_t window = std::stoull(fieldsOf(logged(log(), "arg ").front())[1]);
    testsupport::XCanvas canvas(wall.display());
    ASSERT_TRUE(canvas.opened());
    EXPECT_TRUE(testsupport::waitFor([&] {
        // Index 8 * 16 + 8 = 136 is row 8, column 8 of the 16 by 16 block, near its middle. An
        // empty result means the window could not be read, and the wait goes on.
        const auto px = canvas.readWindow(window, 16, 16);
        return !px.empty() && px[8 * 16 + 8] == kColour;
    }, 10s)) << "the viewer's window does not show the player's colour";
    // The host goes before its display does.
    for (int pid : started_) platform::endProcess(pid, 5s);
}

// clipdeck draws its pictures straight into the viewer's window, where they
// stay until the window is painted again: a stop must not leave the last one.
TEST_F(HostPlaysMedia, AStoppedViewerShowsItsOwnBackgroundAtOnce) {
    testsupport::TestWall wall{1, 1, 640, 480};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    constexpr uint32_t kColour = 0x00C03A7B;
    fake("PAINT=" + std::to_string(kColour) + "\n");
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    const std::string keptQpa = qpa ? qpa : "";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    start();
    if (keptQpa.empty()) ::unsetenv("QT_QPA_PLATFORM");
    else ::setenv("QT_QPA_PLATFORM", keptQpa.c_str(), 1);
    ::unsetenv("DISPLAY");
    const uint64_t viewer = firstViewer();
    ASSERT_NE(viewer, 0u);
    play(viewer);
    ASSERT_TRUE(testsupport::waitFor([&] { return !logged(log(), "painted ").empty(); }, 10s));
    const uint64_t window = std::stoull(fieldsOf(logged(log(), "arg ").front())[1]);
    testsupport::XCanvas canvas(wall.display());
    ASSERT_TRUE(canvas.opened());
    // Tells whether at least share percent of the pixels have the player's colour: 1 for yes, 0
    // for no, -1 when the window could not be read, which satisfies neither wait below. Of 64 * 64
    // = 4096 pixels, a share of 90 needs 3687; with a share of 1, 0 means that at most 40 are
    // left.
    const auto playerColourAt = [&](int share) {
        const auto px = canvas.readWindow(window, 64, 64);
        if (px.empty()) return -1;
        int n = 0;
        for (uint32_t p : px) n += p == kColour;
        return n * 100 / static_cast<int>(px.size()) >= share ? 1 : 0;
    };
    // Without this the last check would also pass if the player had never painted at all.
    ASSERT_TRUE(testsupport::waitFor([&] { return playerColourAt(90) == 1; }, 10s))
        << "the player's picture never reached the viewer's window";
    common::ByteWriter stop;
    stop.u64(viewer);
    send(520, 0, 0, stop.take());
    ASSERT_TRUE(testsupport::waitFor([&] { return !logged(log(), "quit").empty(); }, 5s));
    EXPECT_TRUE(testsupport::waitFor([&] { return playerColourAt(1) == 0; }, 10s))
        << "the stopped viewer still shows the player's last picture";
    // The wall is a local of this test and is gone before TearDown runs, so the host has to be
    // ended here, while its display still exists.
    for (int pid : started_) platform::endProcess(pid, 5s);
}

}  // namespace

namespace {

// The kernel gives the arguments with a zero byte after each; this returns the one after the
// program name. "prog", zero, "a;b;", zero gives "a;b;". A process that is gone, or one started
// without arguments, gives an empty string.
std::string commandLineOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t first = all.find('\0');
    if (first == std::string::npos) return {};
    const size_t second = all.find('\0', first + 1);
    return all.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// The stand-in pictureplayer, or the real one where the build staged it.
enum class PicturePlayer { StandIn, Staged };

class HostShowsPicture : public HostPlaysMedia, public ::testing::WithParamInterface<PicturePlayer> {
protected:
    void SetUp() override {
        HostPlaysMedia::SetUp();
        if (IsSkipped()) return;
        const auto dir = tree_.path() / "Bin/HApp";
        if (GetParam() == PicturePlayer::Staged) {
            if (!fs::exists(dir / "pictureplayer")) GTEST_SKIP() << "pictureplayer is not staged in this build";
            // Without a display the real player finds no viewer window and ends
            // by itself within a second, so no stop would be left to test.
            wall_.emplace(1, 1, 640, 480);
            if (!wall_->started()) GTEST_SKIP() << wall_->failure();
        } else {
            fs::create_directories(dir);
            fs::copy_file(FAKE_PLAYER, dir / "pictureplayer", fs::copy_options::overwrite_existing);
            std::ofstream(dir / "pictureplayer.ini") << "[FAKE]\nBEATMS=100\n";
        }
        picture_ = tree_.path() / "MaterialFiles/Image/one.png";
        // Real pictures, as the staged player has to open them; Qt picks the format from the .png
        // ending.
        QImage(64, 48, QImage::Format_RGB32).save(QString::fromStdString(picture_.string()));
        other_ = tree_.path() / "MaterialFiles/Image/two.png";
        QImage(32, 32, QImage::Format_RGB32).save(QString::fromStdString(other_.string()));
    }
    void show(uint64_t viewer, const fs::path& file) {
        common::ByteWriter body;
        body.u64(viewer);
        writeCountedString(body, file.u16string());
        send(519, 1, 0, body.take());
    }
    // The host, and so the players it starts, on the test wall where there is one.
    void startShowing() {
        if (!wall_) return start();
        const char* qpa = std::getenv("QT_QPA_PLATFORM");
        const std::string keptQpa = qpa ? qpa : "";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("DISPLAY", wall_->display().c_str(), 1);
        start();
        if (keptQpa.empty()) ::unsetenv("QT_QPA_PLATFORM");
        else ::setenv("QT_QPA_PLATFORM", keptQpa.c_str(), 1);
        ::unsetenv("DISPLAY");
    }
    // Looks only at programs run from Bin/HApp, so one of the same name started from another
    // folder is not counted.
    std::vector<int> players() const { return testsupport::programsRunningFrom(tree_.path() / "Bin/HApp", "pictureplayer"); }
    fs::path picture_, other_;
    std::optional<testsupport::TestWall> wall_;  // outlives the host, which TearDown ends
};

TEST_P(HostShowsPicture, APictureCommandStartsThePlayerAndTheStopEndsThatOneOnly) {
    // Another program of that name, which no caption or handle may get ended.
    const auto elsewhere = tree_.path() / "Bin/Other";
    fs::create_directories(elsewhere);
    fs::copy_file(FAKE_PLAYER, elsewhere / "pictureplayer");
    std::ofstream(elsewhere / "pictureplayer.ini") << "[FAKE]\nSILENT=1\n";
    startShowing();
    // Its argument has the same form as the host's own, five fields with the same caption prefix,
    // so neither program name nor caption tells the two apart.
    const auto impostor = platform::spawnProcess(elsewhere / "pictureplayer", {"kwxImageShower_1;1;/x.png;1;1;"});
    ASSERT_TRUE(impostor);
    started_.push_back(impostor.pid);
    const uint64_t viewer = firstViewer();
    ASSERT_NE(viewer, 0u);
    show(viewer, picture_);
    std::vector<int> seen;
    // The list is assigned inside the condition, so front() below takes the pid from the very
    // round that found exactly one player.
    ASSERT_TRUE(testsupport::waitFor([&] { return (seen = players()).size() == 1; }, 10s)) << "pictureplayer not started";
    const int pid = seen.front();
    // Read from the running process and not from a log, which makes the check work for the staged
    // player too.
    const auto f = fieldsOf(commandLineOf(pid));
    ASSERT_EQ(f.size(), 5u) << commandLineOf(pid);
    EXPECT_TRUE(std::regex_match(f[0], std::regex("kwxImageShower_[1-9][0-9]*"))) << f[0];
    EXPECT_TRUE(std::regex_match(f[1], std::regex("[1-9][0-9]*"))) << f[1];
    EXPECT_EQ(f[2], picture_.string());
    EXPECT_EQ(f[3], std::to_string(viewer));
    EXPECT_TRUE(std::regex_match(f[4], std::regex("[1-9][0-9]{0,9}"))) << f[4];

    if (GetParam() == PicturePlayer::StandIn) {
        // Linked, another picture goes to the running player in place (651).
        const auto log = tree_.path() / "Bin/HApp/pictureplayer.log";
        ASSERT_TRUE(testsupport::waitFor([&] {
            show(viewer, other_);
            return !logged(log, "recv 651 ").empty();
        }, 10s)) << "not linked";
        // The same single pid proves that the second picture did not come with a new process.
        EXPECT_EQ(players(), std::vector<int>{pid}) << "replaced in place, not started again";
    }
    // A player that had already ended by itself would make the wait after the stop pass for
    // nothing.
    ASSERT_TRUE(platform::isProcessRunning(pid)) << "the player ended before the stop";
    common::ByteWriter stop;
    stop.u64(viewer);
    send(520, 0, 0, stop.take());
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(pid); }, 8s));
    EXPECT_TRUE(platform::isProcessRunning(impostor.pid));
}

// Random bytes named .png: the player says it cannot show them, and the host
// neither starts it again nor says the viewer plays; the request is kept.
TEST_P(HostShowsPicture, APictureThatDoesNotOpenShowsWhyAndIsNotSaidToPlay) {
    const auto log = tree_.path() / "Bin/HApp/pictureplayer.log";
    if (GetParam() == PicturePlayer::StandIn)
        std::ofstream(tree_.path() / "Bin/HApp/pictureplayer.ini") << "[FAKE]\nBEATMS=100\nEXITMS=300\nEXITCODE=65\n";
    const auto broken = tree_.path() / "MaterialFiles/Image/broken.png";
    {
        // The block closes the stream, so all 3000 bytes are written before the host hears of the
        // file. The sequence is the same on each run and starts with 31, 14, which is no PNG
        // signature.
        std::ofstream out(broken, std::ios::binary);
        for (int i = 0; i < 3000; ++i) out.put(static_cast<char>((i * 7919 + 31) & 0xFF));
    }
    // The X platform's session bus library keeps a buffer to the end; counted
    // as a leak, it would turn the player's exit code into the sanitizer's.
    std::ofstream(tree_.path() / "lsan.supp") << "leak:libdbus-1.so\n";
    const char* lsan = std::getenv("LSAN_OPTIONS");
    const std::string keptLsan = lsan ? lsan : "";
    ::setenv("LSAN_OPTIONS", ("suppressions=" + (tree_.path() / "lsan.supp").string()).c_str(), 1);
    startShowing();
    if (keptLsan.empty()) ::unsetenv("LSAN_OPTIONS");
    else ::setenv("LSAN_OPTIONS", keptLsan.c_str(), 1);
    const uint64_t viewer = firstViewer();
    ASSERT_NE(viewer, 0u);
    show(viewer, broken);
    // Asked with 473 until the player has come and gone.
    const auto viewerSaysPlaying = [&]() -> std::optional<bool> {
        // The result has three states: no value means no answer listed this viewer with this
        // request. Compared with false that is not equal, so silence never counts as "not
        // playing".
        common::ByteWriter w;
        auto head = makeHead(kMainQuery, 473, kComponentControlServer, kComponentHost, 24, kVersionServerAndPlayers);
        head.ACK_b8 = 1;
        head.writeTo(w);
        const auto q = w.take();
        socket_.SendBuffer("127.0.0.1", 36963, q.data(), static_cast<int32_t>(q.size()));
        std::vector<uint8_t> got(65536);
        sockaddr_in from{};
        for (int n; (n = socket_.ReceiveBuffer(got.data(), 65536, from, 300)) > 0;) {
            const auto all = viewers::readAllViewerInfoMessage(std::span(got.data(), static_cast<size_t>(n)));
            if (!all) continue;
            // Path and play kind have to match as well as the id. A viewer that had dropped the
            // request would give no value, so a result of false also shows that the request is
            // kept.
            for (const auto& e : all->viewers)
                if (e.info.ID_u64 == viewer && e.host == broken.u16string() && e.info.PlayKind_Main_u8 == 1)
                    return e.info.Playing_b8;
        }
        return std::nullopt;
    };
    std::set<int> seen;  // every player that ran
    // Gathers pids over all rounds, so a second player is noticed even if the first has gone by
    // then. One that lives shorter than a round can slip through, which is why the wait below also
    // accepts the log's "arg " line.
    const auto look = [&] {
        for (int pid : players()) seen.insert(pid);
        return seen.size();
    };
    ASSERT_TRUE(testsupport::waitFor([&] { return look() > 0 || !logged(log, "arg ").empty(); }, 10s))
        << "pictureplayer not started";
    // look() comes first so that a new player is recorded before the others are judged; the host
    // is asked only once no player runs.
    EXPECT_TRUE(testsupport::waitFor([&] { return look() <= 1 && players().empty() && viewerSaysPlaying() == false; }, 15s))
        << "the viewer is still said to play";
    // Past the first restart's pause: nothing was started again.
    testsupport::waitFor([&] { look(); return false; }, 1500ms);
    // The condition of the wait above is never true: it runs its full 1.5 s and records each pid
    // it meets on the way.
    EXPECT_TRUE(players().empty());
    EXPECT_LE(seen.size(), 1u) << "started again";
    if (GetParam() == PicturePlayer::StandIn) { EXPECT_EQ(logged(log, "arg ").size(), 1u); }
    EXPECT_EQ(viewerSaysPlaying(), false) << "the request is kept, not shown";
}

INSTANTIATE_TEST_SUITE_P(Players, HostShowsPicture, ::testing::Values(PicturePlayer::StandIn, PicturePlayer::Staged),
                         [](const auto& info) {
                             // GoogleTest makes this the end of the test's name, where only
                             // letters, digits and underscores are accepted.
                             return std::string(info.param == PicturePlayer::StandIn ? "StandIn" : "Staged");
                         });

}  // namespace
