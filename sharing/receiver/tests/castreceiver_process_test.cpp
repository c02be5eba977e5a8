// castreceiver as the host starts it, from the staged tree, in a network of
// the test's own: a fake host on 36963, fake senders speaking the share
// protocol with frames from the sender's own encoder, and a viewer window on a
// test wall whose pixels show what was drawn.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/binding/bound_libraries.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "sharing/protocol/share_protocol.h"
#include "sharing/receiver/tests/fake_sender.h"
#include "testsupport/fake_peers.h"
#include "testsupport/private_network.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"
#include "testsupport/x_window_size.h"

namespace receivertest {
namespace {

using namespace std::chrono_literals;
using namespace sharing;

// The program gets this id as decimal text in its start line and has to give it back as
// ReceiverID_u64, YKFC_ID_u64 and the announcement's ID_u64. kHostId + 1 stands for some other
// receiver.
constexpr uint64_t kHostId = 0x0000665544332211ull;
constexpr uint64_t kSharerId = 0x00000A0B0C0D0E0Full;
constexpr uint64_t kViewerId = 0x1122;
// Used twice: as the first field of the start line, and as the name under which windowOwnerPid
// finds the running process.
constexpr const char* kCaption = "KWX_ShareReceiverTest";

// The binding starts SDL when it loads: without sound, and before any case
// points this process at a display (its session bus would outlive the exit).
const bool kBoundFirst = [] {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("DISPLAY");
    // Runs as the initializer of a namespace-scope constant, so the library is loaded before gtest
    // starts a case. The two environment calls must stay ahead of it, since SDL reads them as it
    // starts.
    return binding::boundLibraries().sdl2.AudioEnable_b8p();
}();

std::filesystem::path program() { return testsupport::stagedTree() / "Bin/QWV/castreceiver"; }

// Reads a value in the machine's own byte order; memcpy allows odd offsets. There is no range
// check, so the caller must know that offset + sizeof(T) lies within b.
template <class T>
T field(const Bytes& b, size_t offset) {
    T v{};
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

// The size test comes first: a datagram shorter than the 24-byte head would be read past its end.
// The subtype takes bytes 10 and 11.
bool isSub(const Bytes& b, uint16_t sub) { return b.size() >= 24 && field<uint16_t>(b, 10) == sub; }

// Each case gets its own network, fake host and list of child processes. A case must start the
// program through start(), or TearDown does not know the process and leaves it running.
class Castreceiver : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // GTEST_SKIP returns from this function alone, so host_ is still null afterwards. A
        // derived SetUp has to ask IsSkipped() before it goes on.
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        // The fake host is up before a test body starts the program, so the first heartbeat
        // already finds a receiver.
        host_ = std::make_unique<testsupport::FakePeer>(testsupport::fakeHostRole());
        ASSERT_TRUE(host_->ok());
    }
    void TearDown() override {
        // Goes over every recorded pid, also those whose exit a test has already waited for.
        for (int pid : started_) platform::endProcess(pid, 2s);
    }

    // A failed spawn is recorded as a test failure but does not end the case, and its pid is not
    // kept for TearDown.
    int start(const std::vector<std::string>& arguments) {
        const auto r = platform::spawnProcess(program(), arguments);
        EXPECT_TRUE(r) << program();
        if (r) started_.push_back(r.pid);
        return r.pid;
    }
    // Started with a sound line; its host-link port, from its first heartbeat (0: none came).
    uint16_t startAndWaitForHeart(const std::string& display = {}) {
        // The child takes over the environment at the moment it is spawned, so DISPLAY is set just
        // around start() and removed again at once. This process itself must stay without a
        // display.
        if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
        pid_ = start({std::string(kCaption) + ";" + std::to_string(kHostId) + ";"});
        ::unsetenv("DISPLAY");
        if (!testsupport::waitFor([&] { return heartbeatIndex().has_value(); }, 20s)) return 0;
        // received() and receivedFromPorts() run in parallel: the entry at one index is the
        // datagram and the port it came from. The heartbeat's source port is therefore where the
        // program listens for host commands, and hostCommand() sends there.
        return port_ = host_->receivedFromPorts()[*heartbeatIndex()];
    }
    // Size and subtype must both fit. The search runs from the oldest datagram, so the result
    // stays the same however many heartbeats follow.
    std::optional<size_t> heartbeatIndex() const {
        const auto all = host_->received();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].size() == kHeartMsgSize && isSub(all[i], kSubHeartbeat)) return i;
        return std::nullopt;
    }
    // The first list from the host's index `from` on that satisfies want.
    std::optional<RMessage_SharerList> waitForList(size_t from, const std::function<bool(const RMessage_SharerList&)>& want,
                                                   std::chrono::milliseconds timeout) {
        // Every poll scans again from the given index; datagrams that do not read as a list are
        // passed over. Pass received().size(), taken just before an action, to leave out older
        // lists, or 0 to accept one from any time in the case.
        std::optional<RMessage_SharerList> found;
        testsupport::waitFor(
            [&] {
                const auto all = host_->received();
                for (size_t i = from; i < all.size(); ++i)
                    if (auto list = RMessage_SharerList::read(all[i]); list && want(*list)) {
                        found = list;
                        return true;
                    }
                return false;
            },
            timeout);
        return found;
    }
    // Works only after startAndWaitForHeart() has set port_; until then the port is 0.
    bool hostCommand(const Bytes& bytes) { return host_->sendTo(port_, bytes); }

    std::unique_ptr<testsupport::FakePeer> host_;
    std::vector<int> started_;
    // Set by startAndWaitForHeart() alone. A case that calls start() directly keeps the returned
    // pid itself.
    int pid_ = 0;
    uint16_t port_ = 0;
};

// --- command line ----------------------------------------------------------

struct LineRow {
    const char* name;
    // Handed over as separate arguments, not joined, which is what lets a row test a surplus
    // second one.
    std::vector<std::string> arguments;
};

class CastreceiverLine : public Castreceiver, public ::testing::WithParamInterface<LineRow> {};

// A refused start shows in three ways: exit code 1, no datagram at the host, and both TCP ports
// closed. The ports are tried after the exit, so a connection would mean that something else still
// serves them.
TEST_P(CastreceiverLine, EndsBeforeAnyPortOpens) {
    const int pid = start(GetParam().arguments);
    EXPECT_EQ(platform::waitForChildExit(pid, 10s), 1);
    EXPECT_TRUE(host_->received().empty()) << "no heartbeat";
    // Nothing of it is left on the ports it would serve.
    testsupport::PlainDatagramSocket probe("127.0.0.1");
    EXPECT_LT(connectFrom("127.0.0.1", kPortControl), 0);
    EXPECT_LT(connectFrom("127.0.0.1", kPortData), 0);
}

// The accepted form is one argument, "caption;id;". Each row breaks it in its own way:
// "caption;123" lacks the closing semicolon, and in twoArguments the first argument "caption;1;"
// is well formed, so the extra "x" alone makes the start fail.
INSTANTIATE_TEST_SUITE_P(Rows, CastreceiverLine,
                         ::testing::Values(LineRow{"none", {}}, LineRow{"empty", {""}},
                                           LineRow{"emptyCaption", {";123;"}}, LineRow{"noSemicolon", {"caption"}},
                                           LineRow{"noSecondSemicolon", {"caption;123"}},
                                           LineRow{"nothingBehind", {"caption;"}},
                                           LineRow{"twoArguments", {"caption;1;", "x"}}),
                         testsupport::RowName());

// An id with a stray letter does not stop the start, and its leading digits are not used either:
// "12ab" gives 0, not 12. The login answer shows the value in use. start() is called directly
// because startAndWaitForHeart() puts kHostId into the line.
TEST_F(Castreceiver, ANonDecimalIdGivesZero) {
    const int pid = start({std::string(kCaption) + ";12ab;"});
    ASSERT_TRUE(testsupport::waitFor([&] { return heartbeatIndex().has_value(); }, 20s));
    FakeSender sender(kSharerId, 320, 240);
    const auto accept = sender.login();
    ASSERT_TRUE(accept);
    EXPECT_EQ(accept->ReceiverID_u64, 0u);
    EXPECT_TRUE(platform::isProcessRunning(pid));
}

// --- host link -------------------------------------------------------------

TEST_F(Castreceiver, HeartbeatListAndTheEndCommand) {
    ASSERT_NE(startAndWaitForHeart(), 0);
    const auto beat = RScreencaster_HeartMsg::read(host_->received()[*heartbeatIndex()]);
    ASSERT_TRUE(beat);
    // The window-handle field of the heartbeat carries the process id here.
    EXPECT_EQ(beat->SharerHWND_u64, static_cast<uint64_t>(pid_));
    EXPECT_EQ(beat->Head_r.Sender_e16, kComponentSharingSender);
    EXPECT_EQ(beat->Head_r.Recevier_e16, kComponentHost);

    {
        FakeSender sender(kSharerId, 320, 240);
        ASSERT_TRUE(sender.login());
        const auto list = waitForList(0, [](const auto& l) { return l.Entries.size() == 1; }, 20s);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Entries[0].SharerID_u64, kSharerId);
        EXPECT_EQ(list->Entries[0].Name, u"Ann");
        EXPECT_FALSE(list->Entries[0].Sharing_b8);
        // The address is in network byte order, hence htonl: the sender's control connection comes
        // from 127.0.0.1.
        EXPECT_EQ(list->Entries[0].Address_u32, htonl(INADDR_LOOPBACK));
        sender.stopHeartbeats();
        // Dropped after 10 s of silence: the list goes back to its empty head.
        const size_t from = host_->received().size();
        // Empty lists from before the login would satisfy this search too, so it starts behind
        // everything received so far.
        const auto empty = waitForList(from, [](const auto& l) { return l.Entries.empty(); }, 30s);
        ASSERT_TRUE(empty);
        // With no entries, the message is its 24-byte head and nothing more.
        EXPECT_EQ(empty->bytes().size(), 24u);
    }

    const auto end = makeShareHead(kMainCommand, kSubHostEnd, kComponentHost, kComponentShareReceiver, 24).bytes();
    // The same bytes go out twice, first from the network address and then from the fake host.
    // Since the content is equal, the different outcome can come only from where the datagram
    // comes from and where it is sent.
    testsupport::PlainDatagramSocket remote("10.200.0.1");
    sockaddr_in link{};
    link.sin_family = AF_INET;
    link.sin_port = htons(port_);
    ::inet_pton(AF_INET, "10.200.0.1", &link.sin_addr);
    ASSERT_TRUE(remote.sendTo(link, end));
    // waitForChildExit gives an empty result when the time runs out, so false means the program is
    // still running.
    EXPECT_FALSE(platform::waitForChildExit(pid_, 2s)) << "ended by a datagram from the network";
    ASSERT_TRUE(hostCommand(end));
    // An end by command gives exit code 0, while a refused start gives 1.
    EXPECT_EQ(platform::waitForChildExit(pid_, 10s), 0);
}

TEST_F(Castreceiver, HoldsItsCaptionAndASecondCopyEnds) {
    ASSERT_NE(startAndWaitForHeart(), 0);
    EXPECT_EQ(platform::windowOwnerPid(kCaption), pid_);
    // startAndWaitForHeart() would not do for the second copy: it would overwrite pid_ and be
    // satisfied at once by the first copy's heartbeat.
    const int second = start({std::string(kCaption) + ";" + std::to_string(kHostId) + ";"});
    EXPECT_EQ(platform::waitForChildExit(second, 10s), 1);
    EXPECT_TRUE(platform::isProcessRunning(pid_));
}

// Only the exit itself is checked, with whatever code it brings.
TEST_F(Castreceiver, EndsWhenTheHostIsGone) {
    ASSERT_NE(startAndWaitForHeart(), 0);
    host_->vanish();
    EXPECT_TRUE(platform::waitForChildExit(pid_, 15s).has_value());
}

// --- search ----------------------------------------------------------------

TEST_F(Castreceiver, AnswersSearchesWithTheRoutesAddress) {
    ASSERT_NE(startAndWaitForHeart(), 0);
    testsupport::PlainDatagramSocket asker("10.200.0.1");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kPortSearch);
    ::inet_pton(AF_INET, "10.200.0.1", &to.sin_addr);

    // The search message names the port on which the asker waits for its answer.
    const auto search = makeSearch(asker.port());
    ASSERT_TRUE(asker.sendTo(to, search));
    const auto answer = asker.receive(5s);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), kAnnouncementSize);
    const auto announcement = RMessage_Announcement::read(*answer);
    ASSERT_TRUE(announcement);
    EXPECT_EQ(announcement->Info_r.IP_ac8, "10.200.0.1");
    EXPECT_EQ(announcement->Info_r.ID_u64, kHostId);
    EXPECT_EQ(announcement->Info_r.Port_Cmd_u16, kPortControl);

    // Two spoiled copies of the search that was just answered, each with a single change: one byte
    // too many here, another sender below.
    auto longer = search;
    longer.push_back(0);
    ASSERT_TRUE(asker.sendTo(to, longer));
    auto fromReceiver = search;
    // Bytes 14 and 15 hold the sender's component number, low byte first.
    fromReceiver[14] = kComponentShareReceiver & 0xFF;
    fromReceiver[15] = kComponentShareReceiver >> 8;
    ASSERT_TRUE(asker.sendTo(to, fromReceiver));
    // One wait covers both datagrams, since an answer to either would end it.
    EXPECT_FALSE(asker.receive(2s)) << "a wrong length or sender is not answered";
}

// --- login and control -----------------------------------------------------

TEST_F(Castreceiver, ALoginIsAcceptedAndASecondReusesTheRecord) {
    ASSERT_NE(startAndWaitForHeart(), 0);
    FakeSender first(kSharerId, 320, 240);
    const auto a = first.login();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ReceiverID_u64, kHostId);
    EXPECT_EQ(a->SharerID_u64, kSharerId);
    EXPECT_EQ(a->Head_r.SubType_e16, kSubLoginAccepted);
    EXPECT_EQ(a->Head_r.Sender_e16, kComponentShareReceiver);

    FakeSender second(kSharerId, 320, 240);
    const auto b = second.login();
    ASSERT_TRUE(b);
    // The context is the record's key in the manager's table, so equal contexts mean that the
    // login found the existing record by its sharer id instead of adding one. The single list
    // entry below confirms it from the host's side.
    EXPECT_EQ(b->Context_u64, a->Context_u64) << "the same record";
    EXPECT_TRUE(testsupport::waitFor([&] { return first.controlClosed(); }, 10s))
        << "the first connection lost its record and is closed on its next message";
    const auto list = waitForList(0, [](const auto& l) { return !l.Entries.empty(); }, 20s);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Entries.size(), 1u);
}

// TCP does not keep message borders. The receiver has to hold the first 64 bytes until the rest of
// the login has come, and must neither drop them nor close the connection.
TEST_F(Castreceiver, ALoginInTwoPiecesIsAccepted) {
    ASSERT_NE(startAndWaitForHeart(), 0);
    const int fd = connectFrom("127.0.0.1", kPortControl);
    ASSERT_GE(fd, 0);
    const auto login = makeLogin(0, kSharerId, 1, u"Ann", 40000).bytes();
    ASSERT_TRUE(sendAll(fd, Bytes(login.begin(), login.begin() + 64)));
    std::this_thread::sleep_for(300ms);  // the receiver sees the first piece alone
    ASSERT_TRUE(sendAll(fd, Bytes(login.begin() + 64, login.end())));
    MessageReader reader(fd);
    const auto accept = reader.next(10s);
    ASSERT_TRUE(accept);
    EXPECT_EQ(field<uint16_t>(*accept, 10), kSubLoginAccepted);
    EXPECT_EQ(field<uint64_t>(*accept, 24), kHostId);
    ::close(fd);
}

struct SizeRow {
    const char* name;
    // The size written into the head, not the number of bytes sent.
    uint32_t size;
};

class CastreceiverControlSize : public Castreceiver, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(CastreceiverControlSize, ClosesTheConnection) {
    ASSERT_NE(startAndWaitForHeart(), 0);
    FakeSender sender(kSharerId, 320, 240);
    ASSERT_TRUE(sender.login());
    auto head = makeShareHead(kMainForward, kSubHeartbeat, kComponentSharingSender, kComponentShareReceiver, 24);
    // Overwritten after the head is built, so the declared size is the only thing wrong with the
    // message.
    head.Head_r.Size_u32 = GetParam().size;
    ASSERT_TRUE(sender.sendControl(head.bytes()));
    EXPECT_TRUE(testsupport::waitFor([&] { return sender.controlClosed(); }, 10s));
}

// The values lie just outside the range on either side: 23 is one less than the 24-byte head, and
// 65537 is one more than the 64 * 1024 = 65536 bytes of the command buffer.
INSTANTIATE_TEST_SUITE_P(Rows, CastreceiverControlSize,
                         ::testing::Values(SizeRow{"size23", 23}, SizeRow{"size65537", 65537}),
                         testsupport::RowName());

TEST_F(Castreceiver, DataOnlyFromTheControlConnectionsAddress) {
    ASSERT_NE(startAndWaitForHeart(), 0);
    FakeSender sender(kSharerId, 320, 240);
    ASSERT_TRUE(sender.login());
    RCastDesktopInfo info;
    info.Sharer_ID_u64 = kSharerId;
    info.Viewer_ID_u64 = kViewerId;
    info.PicWidth_u16 = 320;
    info.PicHeight_u16 = 240;
    const auto open =
        makeCastDesktop(kSubOpenData, kComponentSharingSender, kComponentShareReceiver, info, 0, 1).bytes();
    for (const char* from : {"10.200.0.1", "127.0.0.1"}) {
        const int fd = connectFrom(from, kPortData);
        ASSERT_GE(fd, 0) << from;
        ASSERT_TRUE(sendAll(fd, open));
        MessageReader reader(fd);
        const auto answer = reader.next(5s);
        ASSERT_TRUE(answer) << from;
        EXPECT_EQ(field<uint16_t>(*answer, 10), std::string(from) == "127.0.0.1" ? kSubDataAccepted : kSubDataRefused)
            << from;
        ::close(fd);
    }
}

// --- sharing into a window -------------------------------------------------

testsupport::TestWall& wall() {
    // Built at the first call and shared by the later cases of this process.
    static testsupport::TestWall w{1, 1, 1920, 1080};
    return w;
}

class CastreceiverOnWall : public Castreceiver {
protected:
    void SetUp() override {
        Castreceiver::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before the case goes on without a host.
        if (IsSkipped() || HasFatalFailure()) return;
        if (!wall().started()) GTEST_SKIP() << wall().failure();
        canvas_ = std::make_unique<testsupport::XCanvas>(wall().display());
        ASSERT_TRUE(canvas_->opened());
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when canvas_ may be null; window_ is then
        // still 0 and the canvas is not touched.
        if (window_) canvas_->destroyWindow(window_);
        Castreceiver::TearDown();
    }
    // Keeps the size for showsBlocks(), which reads that many pixels. A test that resizes the
    // window must update width_ and height_ itself.
    uint64_t showWindow(int w, int h) {
        window_ = canvas_->showWindow({100, 100, w, h}, 0x000000);
        width_ = w, height_ = h;
        return window_;
    }
    // Takes window_ as it is now, so showWindow() has to come first.
    Bytes start801() { return makeHostShareCommand(kSubHostStart, kViewerId, window_, kSharerId).bytes(); }
    // Each quadrant's middle shows its colour.
    bool showsBlocks() {
        const auto pixels = canvas_->readWindow(window_, width_, height_);
        // A read that gives too few or no pixels counts as not shown yet, so a polling caller
        // simply tries again.
        if (pixels.size() != size_t(width_) * height_) return false;
        for (int q = 0; q < 4; ++q) {
            // Quadrants are numbered row by row from the top left. In an 800 x 600 window q = 3
            // gives x = 400 + 200 = 600 and y = 300 + 150 = 450, the middle of the bottom right
            // one.
            const int x = (q % 2) * width_ / 2 + width_ / 4, y = (q / 2) * height_ / 2 + height_ / 4;
            const uint32_t p = pixels[size_t(y) * width_ + x];
            const Rgb want = kQuadrants[q];
            // Colours shift on their way through the video codec, so each channel may be off by up
            // to 47: for a wanted 255, 208 still passes and 207 does not.
            const auto near = [](int a, int b) { return std::abs(a - b) < 48; };
            if (!near(p >> 16 & 0xFF, want.r) || !near(p >> 8 & 0xFF, want.g) || !near(p & 0xFF, want.b))
                return false;
        }
        return true;
    }

    std::unique_ptr<testsupport::XCanvas> canvas_;
    uint64_t window_ = 0;
    int width_ = 0, height_ = 0;
};

struct WindowLevelRow {
    const char* name;
    int width, height;
    // The stream level that the receiver must ask for with a window of this size.
    int8_t level;
};

class CastreceiverLevel : public CastreceiverOnWall, public ::testing::WithParamInterface<WindowLevelRow> {};

TEST_P(CastreceiverLevel, TheRequestCarriesTheWindowsLevel) {
    const auto& row = GetParam();
    ASSERT_NE(showWindow(row.width, row.height), 0u);
    ASSERT_NE(startAndWaitForHeart(wall().display()), 0);
    FakeSender sender(kSharerId, 320, 240);
    // Only the request matters here, so the sender turns it down and no frames are needed.
    sender.refuseRequests();
    ASSERT_TRUE(sender.login());
    ASSERT_TRUE(hostCommand(start801()));
    const auto request = sender.waitFor(kSubShareRequest, 0, 10s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Info_r.StreamIndex_n8, row.level);
    EXPECT_EQ(request->Info_r.Port_u16, kPortData);
    EXPECT_EQ(request->Info_r.Viewer_ID_u64, kViewerId);
    EXPECT_EQ(request->Info_r.YKFC_ID_u64, kHostId);
    EXPECT_EQ(request->Info_r.Sharer_ID_u64, kSharerId);
    EXPECT_EQ(request->Head_r.ACK_b8, 1);
}

// The smaller the window, the higher the level number: 1280 x 720 asks for 0, 800 x 600 for 1 and
// 640 x 480 for 2.
INSTANTIATE_TEST_SUITE_P(Rows, CastreceiverLevel,
                         ::testing::Values(WindowLevelRow{"hd", 1280, 720, 0}, WindowLevelRow{"svga", 800, 600, 1},
                                           WindowLevelRow{"vga", 640, 480, 2}),
                         testsupport::RowName());

// One share is taken through its whole life, and each step builds on the state the one before it
// left. A new step belongs where the share is in the state it needs.
TEST_F(CastreceiverOnWall, SharesIntoTheViewerWindowAndStops) {
    ASSERT_NE(showWindow(800, 600), 0u);
    ASSERT_NE(startAndWaitForHeart(wall().display()), 0);
    FakeSender sender(kSharerId, 640, 360, 27);
    ASSERT_TRUE(sender.encoded());
    ASSERT_TRUE(sender.login());

    // 801: request, accept, data connection, frames, pixels.
    ASSERT_TRUE(hostCommand(start801()));
    ASSERT_TRUE(sender.waitFor(kSubShareRequest, 0, 10s));
    ASSERT_TRUE(testsupport::waitFor([&] { return sender.streaming(); }, 15s)) << "2405 on the data connection";
    EXPECT_TRUE(testsupport::waitFor([&] { return showsBlocks(); }, 20s)) << "the frames' colour blocks in the window";
    const auto sharing = waitForList(0, [](const auto& l) { return l.Entries.size() == 1 && l.Entries[0].Sharing_b8; },
                                     20s);
    EXPECT_TRUE(sharing) << "the list shows it sharing";

    // A wish to share while sharing is refused.
    RCastDesktopInfo wish;
    wish.YKFC_ID_u64 = kHostId;
    wish.Sharer_ID_u64 = kSharerId;
    // The count is taken before sending, so the wait below looks only at what arrives afterwards.
    // The later steps use the same pattern to keep older messages of the same subtype from
    // matching.
    const size_t beforeWish = sender.receivedCount();
    ASSERT_TRUE(sender.sendControl(
        makeCastDesktop(kSubShareRequest, kComponentSharingSender, kComponentShareReceiver, wish, 0, 1).bytes()));
    EXPECT_TRUE(sender.waitFor(kSubShareRefuse, beforeWish, 10s));

    // Viewer input from the control server on this PC reaches the sender as 808.
    Bytes mouse = makeShareHead(kMainCommand, kSubViewerMouse, kComponentTouchConsole, kComponentControlServer, 72)
                      .bytes();
    // The message is 72 bytes long: the viewer id sits at offset 32 and the 32 bytes of input fill
    // 40 to 71. The rising values from 0xA0 make a shifted or cut copy show up.
    mouse.resize(72);
    std::memcpy(mouse.data() + 32, &kViewerId, 8);
    for (int i = 0; i < 32; ++i) mouse[40 + i] = uint8_t(0xA0 + i);
    testsupport::PlainDatagramSocket console("127.0.0.1");
    testsupport::PlainDatagramSocket remote("10.200.0.1");
    sockaddr_in search = testsupport::loopbackAddress(kPortSearch);
    // The datagram from the wrong address goes first, while nothing else is under way. Sent after
    // the good one, its silence could not be told apart from the good one's arrival.
    ASSERT_TRUE(remote.sendTo(search, mouse));
    EXPECT_FALSE(sender.udp().receive(2s)) << "viewer input from another address reaches nobody";
    ASSERT_TRUE(console.sendTo(search, mouse));
    const auto input = sender.udp().receive(5s);
    ASSERT_TRUE(input);
    const auto remoteInput = RMessage_RemoteInput::read(*input);
    ASSERT_TRUE(remoteInput);
    EXPECT_EQ(remoteInput->Head_r.SubType_e16, kSubRemoteMouse);
    EXPECT_EQ(remoteInput->SharerID_text, std::to_string(kSharerId));
    // The text in the forwarded message has a variable length: a 16-bit count at offset 56, the
    // text from 58, and the input right behind it. The 32 input bytes must arrive there unchanged.
    const uint16_t length = field<uint16_t>(*input, 56);
    EXPECT_TRUE(std::equal(mouse.begin() + 40, mouse.end(), input->begin() + 58 + length));

    // Remote input the host built goes to the sender unchanged.
    Bytes key = makeShareHead(kMainCommand, kSubRemoteKey, kComponentHost, kComponentShareReceiver, 96).bytes();
    key.resize(96);
    // In this message the viewer id sits at offset 24, not at 32 as in the mouse message. From
    // byte 32 on, each byte holds its own index.
    std::memcpy(key.data() + 24, &kViewerId, 8);
    for (size_t i = 32; i < key.size(); ++i) key[i] = uint8_t(i);
    ASSERT_TRUE(hostCommand(key));
    const auto forwarded = sender.udp().receive(5s);
    ASSERT_TRUE(forwarded);
    // The whole datagram is compared, head included: unlike the mouse input above, it is not
    // packed into a new message.
    EXPECT_EQ(*forwarded, key);

    // A broken data connection while the control connection lives is asked for again.
    const size_t beforeDrop = sender.receivedCount();
    sender.dropData();
    // No second 801 was sent, so this request comes from the receiver on its own.
    ASSERT_TRUE(sender.waitFor(kSubShareRequest, beforeDrop, 15s)) << "the share is requested again";
    EXPECT_TRUE(testsupport::waitFor([&] { return sender.streaming(); }, 15s));

    // A smaller window asks for level 2.
    const size_t before = sender.receivedCount();
    ASSERT_TRUE(testsupport::resizeWindow(wall().display(), window_, 600, 400));
    // The resize acts on the X window alone, so the fixture's copy of the size is brought into
    // line by hand.
    width_ = 600, height_ = 400;
    const auto change = sender.waitFor(kSubLevelChange, before, 15s);
    ASSERT_TRUE(change);
    // The window was 800 x 600, which stands for level 1, so going down to 600 x 400 crosses a
    // border between levels and makes the receiver send the change.
    EXPECT_EQ(change->Info_r.StreamIndex_n8, 2);

    // 804: a stop that wants an answer.
    ASSERT_TRUE(hostCommand(makeHostShareCommand(kSubHostStop, kViewerId, window_, kSharerId).bytes()));
    const auto stop = sender.waitFor(kSubShareStop, before, 10s);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->Head_r.ACK_b8, 1);
    EXPECT_EQ(stop->Info_r.Viewer_ID_u64, kViewerId);
    EXPECT_TRUE(waitForList(0, [](const auto& l) { return l.Entries.size() == 1 && !l.Entries[0].Sharing_b8; }, 20s))
        << "no longer sharing";
}

TEST_F(CastreceiverOnWall, ASendersWishIsAcceptedOnlyIntoAViewerWithAWindow) {
    ASSERT_NE(showWindow(800, 600), 0u);
    // Read at each viewer query and changed in the middle of the case, hence atomic. The value 0
    // plays a host without an active viewer.
    std::atomic<uint64_t> answerWindow{window_};
    host_->answerWith([&](const Bytes& d) -> std::vector<Bytes> {
        const auto head = RMessageHead_Head::read(d);
        // An empty result means no answer, so heartbeats, lists and other datagrams pass without a
        // reply.
        if (!head || head->SubType_e16 != kSubViewerQuery || d.size() != kViewerQuerySize) return {};
        // Read once, so that the viewer id and the window in one answer always belong together:
        // both set or both 0.
        const uint64_t w = answerWindow;
        return {makeViewerAnswer(*head, w ? kViewerId : 0, w).bytes()};
    });
    ASSERT_NE(startAndWaitForHeart(wall().display()), 0);
    FakeSender sender(kSharerId, 320, 240);
    ASSERT_TRUE(sender.login());
    RCastDesktopInfo wish;
    wish.YKFC_ID_u64 = kHostId;
    wish.Sharer_ID_u64 = kSharerId;
    wish.Context_u64 = 0x77;
    // Sends a wish and returns whichever answer comes, accept or refuse. The inner waits have no
    // timeout of their own and just look at what is there; the outer one repeats both for up to 15
    // s, so neither outcome has to be expected in advance.
    const auto send = [&](const RCastDesktopInfo& info) {
        const size_t from = sender.receivedCount();
        EXPECT_TRUE(sender.sendControl(
            makeCastDesktop(kSubShareRequest, kComponentSharingSender, kComponentShareReceiver, info, 0, 1).bytes()));
        std::optional<RMessage_CastDesktop> answer;
        testsupport::waitFor(
            [&] {
                answer = sender.waitFor(kSubShareAccept, from, 0ms);
                if (!answer) answer = sender.waitFor(kSubShareRefuse, from, 0ms);
                return answer.has_value();
            },
            15s);
        return answer;
    };

    const auto accepted = send(wish);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->Head_r.SubType_e16, kSubShareAccept);
    EXPECT_EQ(accepted->Info_r.Viewer_ID_u64, kViewerId);
    EXPECT_EQ(accepted->Info_r.Port_u16, kPortData);
    // The level follows from the 800 x 600 window that the host named in its answer.
    EXPECT_EQ(accepted->Info_r.StreamIndex_n8, 1);
    EXPECT_EQ(accepted->Info_r.Context_u64, 0x77u) << "the sender's context comes back";
    EXPECT_EQ(accepted->Head_r.Head_r.Kind_u8, 1);

    auto otherReceiver = wish;
    // Everything but the receiver id is as in the accepted wish, so a refusal can rest on the id
    // alone.
    otherReceiver.YKFC_ID_u64 = kHostId + 1;
    const auto wrongId = send(otherReceiver);
    ASSERT_TRUE(wrongId);
    EXPECT_EQ(wrongId->Head_r.SubType_e16, kSubShareRefuse);

    answerWindow = 0;  // the host has no active viewer
    const auto noViewer = send(wish);
    ASSERT_TRUE(noViewer);
    EXPECT_EQ(noViewer->Head_r.SubType_e16, kSubShareRefuse);
}

TEST_F(CastreceiverOnWall, AStopRightBehindItsStartEndsTheShare) {
    ASSERT_NE(showWindow(640, 480), 0u);
    ASSERT_NE(startAndWaitForHeart(wall().display()), 0);
    FakeSender sender(kSharerId, 320, 240);
    // Holds back the sender's answer so that the stop arrives while the start is still waiting for
    // it. Jobs of one sender run in order on its worker; if the stop overtook the start, it would
    // find no share to end and no stop message would go out.
    sender.answerAfter(1s);
    ASSERT_TRUE(sender.login());
    ASSERT_TRUE(hostCommand(start801()));
    ASSERT_TRUE(hostCommand(makeHostShareCommand(kSubHostStop, kViewerId, window_, kSharerId).bytes()));
    // The stop waits for its start: the share that the start made ends.
    const auto stop = sender.waitFor(kSubShareStop, 0, 20s);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->Head_r.ACK_b8, 1);
}

TEST_F(CastreceiverOnWall, ASendersStopIsAnsweredAndTheHostHears) {
    ASSERT_NE(showWindow(640, 480), 0u);
    ASSERT_NE(startAndWaitForHeart(wall().display()), 0);
    FakeSender sender(kSharerId, 320, 240);
    ASSERT_TRUE(sender.login());
    ASSERT_TRUE(hostCommand(start801()));
    // The share must really be running before the sender ends it, or the host would have nothing
    // to hear about.
    ASSERT_TRUE(testsupport::waitFor([&] { return sender.streaming(); }, 15s));

    RCastDesktopInfo info;
    info.YKFC_ID_u64 = kHostId;
    info.Sharer_ID_u64 = kSharerId;
    info.Viewer_ID_u64 = kViewerId;
    const size_t before = sender.receivedCount();
    const size_t hostBefore = host_->received().size();
    ASSERT_TRUE(sender.sendControl(
        makeCastDesktop(kSubShareStop, kComponentSharingSender, kComponentShareReceiver, info, 0, 1).bytes()));
    const auto answer = sender.waitFor(kSubShareStop, before, 10s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Head_r.Head_r.Kind_u8, 1);
    // The answer asks for no answer in turn, otherwise the two sides would go on confirming each
    // other's stops. A stop that the receiver starts itself carries 1 here.
    EXPECT_EQ(answer->Head_r.ACK_b8, 0);
    EXPECT_EQ(answer->Head_r.Sender_e16, kComponentShareReceiver);
    std::optional<RMessage_ShareStopped> stopped;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const auto all = host_->received();
            // Datagrams of other kinds read as empty, and the loop ends at the first that reads as
            // a stop.
            for (size_t i = hostBefore; i < all.size() && !stopped; ++i) stopped = RMessage_ShareStopped::read(all[i]);
            return stopped.has_value();
        },
        10s));
    EXPECT_EQ(stopped->ViewerID_u64, kViewerId);
    EXPECT_EQ(stopped->SharerID_u64, kSharerId);
}

TEST_F(CastreceiverOnWall, ASilentSenderEndsItsShareAndTheHostHears) {
    ASSERT_NE(showWindow(640, 480), 0u);
    ASSERT_NE(startAndWaitForHeart(wall().display()), 0);
    FakeSender sender(kSharerId, 320, 240, 173);
    ASSERT_TRUE(sender.encoded());
    ASSERT_TRUE(sender.login());
    ASSERT_TRUE(hostCommand(start801()));
    ASSERT_TRUE(testsupport::waitFor([&] { return sender.streaming(); }, 15s));
    EXPECT_TRUE(testsupport::waitFor([&] { return showsBlocks(); }, 20s)) << "HEVC frames drawn";

    sender.stopHeartbeats();
    const size_t from = host_->received().size();
    std::optional<RMessage_ShareStopped> stopped;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const auto all = host_->received();
            for (size_t i = from; i < all.size() && !stopped; ++i) stopped = RMessage_ShareStopped::read(all[i]);
            return stopped.has_value();
        },
        30s));
    EXPECT_EQ(stopped->ViewerID_u64, kViewerId);
    // The window is the one named in the 801 command, so the host learns which viewer became free.
    EXPECT_EQ(stopped->ViewerWindow_u64, window_);
    EXPECT_EQ(stopped->SharerID_u64, kSharerId);
    // Searches from the same index as the stop message, so the empty list is found whichever of
    // the two reached the host first.
    const auto empty = waitForList(from, [](const auto& l) { return l.Entries.empty(); }, 20s);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->bytes().size(), 24u);
}

}  // namespace
}  // namespace receivertest
