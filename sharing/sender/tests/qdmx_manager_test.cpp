// The receiver manager against a fake receiver in a network of its own: the
// login and its failures, the keep-alive, the merge of announcements, the
// share control and the frames, and whose remote input is obeyed.
#include "sharing/sender/qdmx_manager.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "common/net/udp_server.h"
#include "platform/clock.h"
#include "sharing/base/arithmetic_function.h"
#include "sharing/sender/tests/fake_receiver.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/wait.h"

namespace sender {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::FakeReceiver;
using testsupport::waitFor;

// Handed to the manager as its own id. The tests expect it back in two places: SharerID_u64 of the
// login and bytes 24 to 31 of the hot key message.
constexpr uint64_t kLocalId = 0x0000A1B2C3D4E5F6ULL;
// Must not be 0: a start that names viewer 0 is ignored, so the share tests need a real viewer id.
constexpr uint64_t kViewer = 0x99;

// Collects what the manager's input sink was told to do, as text in the order of the calls. The
// mutex is there because the manager may call the sink on another thread than the one that reads
// the log.
struct InputLog {
    std::mutex mutex;
    std::vector<std::string> events;
    void add(std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        // Hands the events out and leaves the log empty in one step under the lock, so that the
        // next take() gives just what came afterwards and no event falls between reading and
        // clearing.
        return std::exchange(events, {});
    }
};

// Turns each kind of input into one line of the log, for example "move 2880,540" or "button 1
// down". The lambdas keep a reference, so log has to outlive any manager that holds the sink.
RemoteInputSink recordingSink(InputLog& log) {
    RemoteInputSink sink;
    sink.move = [&log](int x, int y) { log.add("move " + std::to_string(x) + "," + std::to_string(y)); };
    sink.button = [&log](uint8_t b, bool down) { log.add("button " + std::to_string(b) + (down ? " down" : " up")); };
    sink.wheel = [&log](int d) { log.add("wheel " + std::to_string(d)); };
    sink.key = [&log](uint8_t k, bool down) { log.add("key " + std::to_string(k) + (down ? " down" : " up")); };
    sink.character = [&log](char16_t c) { log.add("char " + std::to_string(int(c))); };
    return sink;
}

// Each test gets its own network before it makes sockets. The log sits here, in the base class, so
// it outlives the managers that a test body or a derived fixture makes.
class Manager : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // GTEST_SKIP returns from this function only. The test body is then not run, but a derived
        // SetUp goes on unless it asks IsSkipped() itself.
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    }

    // The encoder may stay null for tests that log in or search but never share. With one, the
    // caller keeps it alive for as long as the manager uses it.
    TQDMX_Manager::Links links(TDesktopEncoder* encoder = nullptr) {
        TQDMX_Manager::Links l;
        l.localId = kLocalId;
        l.name = [] { return std::u16string(u"Presenter"); };
        l.encoder = encoder;
        l.input = recordingSink(input);
        // A primary screen that begins at x = 1920, not at 0: a pointer position that left out the
        // screen's own offset would come out 1920 too small and be noticed.
        l.primaryArea = [] { return common::TRect{1920, 0, 3840, 1080}; };
        return l;
    }

    // Made to be polled: the entry is looked up anew at each call and may still be null. The flag
    // alone is not enough, the control connection has to be open as well.
    static bool loggedIn(TQDMX_Manager& m, uint32_t index = 0) {
        const PRQDMXInfo_Ex e = m.GetQDMX_ByIndex(index);
        return e && e->Logined_b8 && e->ClientSocket_CMD_t->Active_b8p();
    }

    InputLog input;
};

// --- login and keep-alive ---------------------------------------------------

TEST_F(Manager, LogsInWithItsPortIdAndNameTakesTheReceiversIdAndKeepsTheLoginAlive) {
    FakeReceiver fake(0x5EC0417);
    ASSERT_TRUE(fake.ok());
    TQDMX_Manager manager(links());
    auto info = fake.info();
    // With 0 in the entry, the id found after the login can only have come from the receiver's
    // answer.
    info.ID_u64 = 0;  // as typed in: the login tells it
    manager.AddQDMX(info);
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 20s));
    const PRQDMXInfo_Ex entry = manager.GetQDMX_ByIndex(0);
    EXPECT_EQ(manager.InfoOf(*entry).ID_u64, fake.id());
    // The entry can now be found by the id it did not have when it was added, and it is still the
    // same entry.
    EXPECT_EQ(manager.GetQDMX(fake.id()), entry);
    const auto logins = fake.logins();
    ASSERT_EQ(logins.size(), 1u);
    // The login names the UDP port the manager listens on, which is why that port must be open,
    // and not 0, by the time of the login.
    EXPECT_EQ(logins[0].Head_r.Value_n32, manager.ListenPort_u16p());
    EXPECT_NE(manager.ListenPort_u16p(), 0);
    EXPECT_EQ(logins[0].Head_r.MainType_e8, 0);
    EXPECT_EQ(logins[0].Head_r.SubType_e16, 0);
    EXPECT_EQ(logins[0].Head_r.Session_u16, 0);
    EXPECT_EQ(logins[0].Head_r.Sender_e16, 30004);
    EXPECT_EQ(logins[0].Head_r.Recevier_e16, 30005);
    // Still 0, since the request goes out before the receiver has told its id.
    EXPECT_EQ(logins[0].ReceiverID_u64, 0u);
    EXPECT_EQ(logins[0].SharerID_u64, kLocalId);
    EXPECT_EQ(logins[0].Name_ac16, u"Presenter");
    EXPECT_EQ(entry->Context_Login_u64.load(), 0xC0DE0001u);

    // Three keep-alives give two gaps to measure.
    ASSERT_TRUE(waitFor([&] { return fake.heartTicks().size() >= 3; }, 30s));
    const auto hearts = fake.heartTicks();
    for (size_t i = 1; i < hearts.size(); ++i) {
        std::printf("keep-alive gap %llu ms\n", static_cast<unsigned long long>(hearts[i] - hearts[i - 1]));
        // Only the lower bound is checked, with 100 ms allowed below the 2 s because the ticks are
        // taken on arrival. A busy machine may stretch a gap without failing the test.
        EXPECT_GE(hearts[i] - hearts[i - 1], 1900u) << "one keep-alive a round, about every 2 s";
    }
    EXPECT_EQ(fake.loginTicks().size(), 1u) << "a live login is not repeated";
}

TEST_F(Manager, NameChangeGoesToTheLoggedInReceiver) {
    FakeReceiver fake(0x5EC0418);
    // The name and its mutex are declared before the manager, so they are destroyed after it: the
    // callback below refers to both and may be called for as long as the manager lives.
    std::u16string name = u"Before";
    std::mutex nameMutex;
    auto l = links();
    // Replaces the fixed name of links() with one that can change while the manager runs. The lock
    // keeps the manager from copying the string while the test assigns it.
    l.name = [&] {
        std::lock_guard lock(nameMutex);
        return name;
    };
    TQDMX_Manager manager(std::move(l));
    manager.AddQDMX(fake.info());
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 20s));
    {
        std::lock_guard lock(nameMutex);
        name = u"A name that is longer than thirty-one characters";
    }
    // Called after the block above has released nameMutex, because the name callback takes that
    // same mutex.
    manager.SetConfigUpdated(true);
    // controlMessages() leaves out the login and the keep-alives, so the first message in it is
    // the update.
    ASSERT_TRUE(waitFor([&] { return !fake.controlMessages().empty(); }, 10s));
    const auto update = sharing::RMessage_SharerLogin::read(fake.controlMessages()[0]);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->Head_r.MainType_e8, 1);
    EXPECT_EQ(update->Head_r.SubType_e16, 226);
    EXPECT_EQ(update->Head_r.ACK_b8, 1);
    EXPECT_EQ(update->Head_r.Value_n32, 0);
    EXPECT_EQ(update->ReceiverID_u64, fake.id());
    // The name has 48 characters and is cut to 31, which leaves "A name that is longer than thir".
    EXPECT_EQ(update->Name_ac16, std::u16string(u"A name that is longer than thirty-one characters").substr(0, 31));
}

TEST_F(Manager, WrongSubTypeLeavesTheEntryLoggedOutAndTheNextTryFollowsAfterTheLoginersPause) {
    FakeReceiver fake(0x5EC0419);
    fake.setLogin(FakeReceiver::Login::WrongSubType);
    TQDMX_Manager manager(links());
    manager.AddQDMX(fake.info());
    // Three requests mean two complete rounds of login, close and pause, and so at least two
    // closes to compare with.
    ASSERT_TRUE(waitFor([&] { return fake.loginTicks().size() >= 3; }, 30s));
    EXPECT_FALSE(manager.GetQDMX_ByIndex(0)->Logined_b8);
    const auto logins = fake.loginTicks();
    const auto closes = fake.closeTicks();
    ASSERT_GE(closes.size(), 2u);
    // Close i belongs to login i, and login i + 1 follows it. The two lists are copied one after
    // the other and may differ in length, so the loop is bounded by both.
    for (size_t i = 0; i + 1 < logins.size() && i < closes.size(); ++i) {
        // The ticks are unsigned. This difference makes sense because a new try starts after the
        // previous connection was closed; in the other order it would wrap to a huge number and
        // pass the check.
        const uint64_t pause = logins[i + 1] - closes[i];
        std::printf("close to next login: %llu ms\n", static_cast<unsigned long long>(pause));
        // 21 x 20 ms is 420 ms; the bound leaves 20 ms for the coarseness of the ticks.
        EXPECT_GE(pause, 400u) << "the loginer waits 21 x 20 ms between tries";
        EXPECT_GE(closes[i] - logins[i], 490u) << "the reply is read after half a second";
    }
}

TEST_F(Manager, SilenceFailsTheLoginAfterTheReplyTimeOut) {
    FakeReceiver fake(0x5EC041A);
    fake.setLogin(FakeReceiver::Login::Silence);
    TQDMX_Manager manager(links());
    manager.AddQDMX(fake.info());
    ASSERT_TRUE(waitFor([&] { return !fake.closeTicks().empty(); }, 30s));
    // Measured at the receiver, from the arrival of the request to the sender's close.
    const uint64_t waited = fake.closeTicks()[0] - fake.loginTicks()[0];
    std::printf("silent receiver given up after %llu ms\n", static_cast<unsigned long long>(waited));
    // 500 ms + 4000 ms make 4500 ms; 100 ms of that are left as tolerance.
    EXPECT_GE(waited, 4400u) << "half a second's pause, then 4 s for the reply";
    EXPECT_FALSE(manager.GetQDMX_ByIndex(0)->Logined_b8);
    ASSERT_TRUE(waitFor([&] { return fake.loginTicks().size() >= 2; }, 30s)) << "and tries again";
}

TEST_F(Manager, LateAnswerWithinTheTimeOutLogsIn) {
    FakeReceiver fake(0x5EC041B);
    // 2.5 s is longer than the first pause of half a second but well inside the 4 s that follow,
    // so the answer must be waited for and not read just once.
    fake.setLogin(FakeReceiver::Login::Accept, 2500ms);
    TQDMX_Manager manager(links());
    manager.AddQDMX(fake.info());
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 30s));
    // A single request shows that the late answer belonged to the first try and not to a repeated
    // one.
    EXPECT_EQ(fake.loginTicks().size(), 1u);
}

TEST_F(Manager, CloseMidLoginLogsOutAndTheLoginIsTriedAgain) {
    FakeReceiver fake(0x5EC041C);
    fake.setLogin(FakeReceiver::Login::CloseMidLogin);
    TQDMX_Manager manager(links());
    manager.AddQDMX(fake.info());
    // The second request is the proof that the first try was given up; looking at the flag before
    // that could catch a login still under way.
    ASSERT_TRUE(waitFor([&] { return fake.loginTicks().size() >= 2; }, 30s));
    EXPECT_FALSE(manager.GetQDMX_ByIndex(0)->Logined_b8);
    // The mode changes under a running manager. Nothing is added or restarted, so the next try for
    // the same entry has to succeed by itself.
    fake.setLogin(FakeReceiver::Login::Accept);
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 30s)) << "a receiver that answers again is logged in to";
}

TEST_F(Manager, RefusingReceiverIsLoggedInToOnceItListens) {
    FakeReceiver fake(0x5EC041D);
    // Closed before the manager exists, so that its first connect already meets a port without a
    // listener.
    fake.listen(false);
    TQDMX_Manager manager(links());
    manager.AddQDMX(fake.info());
    // A wait that is expected to fail lasts its full time: 1.5 s in which the refused entry must
    // not turn into a logged in one.
    EXPECT_FALSE(waitFor([&] { return loggedIn(manager); }, 1500ms));
    fake.listen(true);
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 20s));
}

TEST_F(Manager, ReceiverThatEndedAndCameBackIsLoggedInToAgain) {
    FakeReceiver fake(0x5EC041E);
    TQDMX_Manager manager(links());
    manager.AddQDMX(fake.info());
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 20s));
    // The listener goes before the connection is dropped. In the other order the manager could be
    // logged in again before the test sees the logged out state it waits for.
    fake.listen(false);
    fake.dropControl();
    ASSERT_TRUE(waitFor([&] { return !manager.GetQDMX_ByIndex(0)->Logined_b8; }, 20s)) << "logged out";
    // Taken before listening resumes, so the new login's tick cannot be earlier and the unsigned
    // difference printed below does not wrap.
    const uint64_t back = platform::GetTickCount64();
    fake.listen(true);
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 20s));
    std::printf("logged in again %llu ms after the receiver's return\n",
                static_cast<unsigned long long>(fake.loginTicks().back() - back));
    // One login before the break and one after it: while the receiver was away no request could
    // reach it.
    EXPECT_EQ(fake.loginTicks().size(), 2u);
}

TEST_F(Manager, HotKeyGoesOnlyToALoggedInEntry) {
    FakeReceiver fake(0x5EC041F);
    // With a silent receiver the entry is in the list but stays logged out, which is the state the
    // first two calls need.
    fake.setLogin(FakeReceiver::Login::Silence);
    TQDMX_Manager manager(links());
    manager.AddQDMX(fake.info());
    ASSERT_TRUE(waitFor([&] { return manager.Count() == 1; }, 5s));
    EXPECT_FALSE(manager.DoButtonPressEvent(manager.GetQDMX_ByIndex(0)));
    EXPECT_FALSE(manager.DoButtonPressEvent(nullptr));
    fake.setLogin(FakeReceiver::Login::Accept);
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 30s));
    ASSERT_TRUE(manager.DoButtonPressEvent(manager.GetQDMX_ByIndex(0)));
    ASSERT_TRUE(waitFor([&] { return !fake.controlMessages().empty(); }, 5s));
    const auto m = fake.controlMessages()[0];
    // 24 bytes of head and the 8 bytes of the sender's id.
    ASSERT_EQ(m.size(), 32u);
    const auto head = RMessageHead_Head::read(m);
    EXPECT_EQ(head->MainType_e8, 2);
    EXPECT_EQ(head->SubType_e16, 811);
    uint64_t id = 0;
    // Copied out rather than read through a cast pointer, since the byte buffer promises neither
    // the type nor the alignment of a uint64_t.
    std::memcpy(&id, m.data() + 24, 8);
    EXPECT_EQ(id, kLocalId);
}

// --- the list ----------------------------------------------------------------

TEST_F(Manager, SameIdPortAndAddressChangeNothing) {
    FakeReceiver fake(0x1001);
    TQDMX_Manager manager(links());
    manager.AddQDMX(fake.info());
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 20s));
    const PRQDMXInfo_Ex entry = manager.GetQDMX_ByIndex(0);
    // Receivers repeat their announcements, so an identical one must cost nothing: no second
    // entry, no new login, no break in the connection.
    for (int i = 0; i < 3; ++i) manager.AddQDMX(fake.info());
    EXPECT_EQ(manager.Count(), 1u);
    EXPECT_EQ(manager.GetQDMX_ByIndex(0), entry);
    EXPECT_FALSE(waitFor([&] { return !fake.closeTicks().empty(); }, 1500ms)) << "the login stays";
    EXPECT_TRUE(loggedIn(manager));
    EXPECT_EQ(fake.loginTicks().size(), 1u);
}

TEST_F(Manager, SameIdAtANewAddressOverwritesTheEntryAndReconnects) {
    // Two receivers with one id on two loopback addresses play a single receiver that has moved.
    FakeReceiver first(0x1002, "127.0.0.1");
    FakeReceiver moved(0x1002, "127.0.0.2");
    ASSERT_TRUE(moved.ok());
    TQDMX_Manager manager(links());
    manager.AddQDMX(first.info());
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 20s));
    const PRQDMXInfo_Ex entry = manager.GetQDMX_ByIndex(0);
    manager.AddQDMX(moved.info());
    EXPECT_EQ(manager.Count(), 1u);
    // The entry is overwritten in place: a pointer taken before the move still points at it.
    EXPECT_EQ(manager.GetQDMX_ByIndex(0), entry);
    EXPECT_EQ(manager.InfoOf(*entry).IP_ac8, "127.0.0.2");
    ASSERT_TRUE(waitFor([&] { return !first.closeTicks().empty(); }, 10s)) << "the old connection is dropped";
    // The request seen at the new address is part of the condition because the login flag by
    // itself does not tell which of the two connections it speaks of.
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager) && moved.loginTicks().size() == 1; }, 20s));
}

TEST_F(Manager, SameAddressWithANewPortReconnects) {
    FakeReceiver first(0x1003);
    FakeReceiver other(0x1004);
    TQDMX_Manager manager(links());
    manager.AddQDMX(first.info());
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 20s));
    auto info = first.info();
    // Id and address stay those of the first receiver and only the port differs, so the next login
    // arrives at the other fake although the list still has one entry.
    info.Port_Cmd_u16 = other.controlPort();
    manager.AddQDMX(info);
    EXPECT_EQ(manager.Count(), 1u);
    ASSERT_TRUE(waitFor([&] { return !first.closeTicks().empty(); }, 10s));
    ASSERT_TRUE(waitFor([&] { return other.loginTicks().size() == 1; }, 20s));
}

TEST_F(Manager, TypedInAddressGivenTwiceMakesOneEntryAndEmptyTextNone) {
    TQDMX_Manager manager(links());
    // The explicit std::string picks the overload for typed text. Empty text adds no entry.
    manager.AddQDMX(std::string());
    EXPECT_EQ(manager.Count(), 0u);
    // Nobody needs to listen there: the entry is made from the text alone, before any connection
    // succeeds.
    manager.AddQDMX(std::string("10.200.0.77"));
    manager.AddQDMX(std::string("10.200.0.77"));
    ASSERT_EQ(manager.Count(), 1u);
    const RQDMXInfo info = manager.InfoOf(*manager.GetQDMX_ByIndex(0));
    // Typed text carries just the address. The port is the default one and the id stays 0 until a
    // login tells it.
    EXPECT_EQ(info.Port_Cmd_u16, 12321);
    EXPECT_EQ(info.ID_u64, 0u);
    // An index past the end gives null, which loggedIn() relies on while the list is still empty.
    EXPECT_EQ(manager.GetQDMX_ByIndex(1), nullptr);
}

// --- the share ---------------------------------------------------------------

capture::RDesktopBitmap blocks(int32_t w, int32_t h) {
    capture::RDesktopBitmap b;
    b.resize(w, h);
    // Four quarters of different colour: the left and right halves have their own, and the XOR
    // inverts red, green and blue in the lower half while the alpha stays FF. The upper left
    // 2060E0 thus becomes DF9F1F below.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b.row(y)[x] = (x < w / 2 ? 0xFF2060E0u : 0xFFE0A020u) ^ (y < h / 2 ? 0 : 0x00FFFFFF);
    return b;
}

// Brings a real encoder, a manager and one fake receiver to the point where the login stands but
// nothing is shared yet. The tests then drive the share from the receiver's side with control
// messages, or by calling the manager directly.
class Share : public Manager {
protected:
    void SetUp() override {
        Manager::SetUp();
        // Without this the fixture would go on to make sockets outside a private network, because
        // the skip in the base class only ended the base class's own SetUp.
        if (IsSkipped()) return;
        fake = std::make_unique<FakeReceiver>(0x2001);  // inside the private network
        encoder = std::make_unique<TDesktopEncoder>(1920, 1080, false);
        manager = std::make_unique<TQDMX_Manager>(links(encoder.get()));
        ASSERT_TRUE(fake->ok());
        manager->AddQDMX(fake->info());
        ASSERT_TRUE(waitFor([&] { return loggedIn(*manager); }, 20s));
        entry = manager->GetQDMX_ByIndex(0);
    }
    void TearDown() override {
        // The manager holds a plain pointer to the encoder and has to go first. Both may be null
        // here, after a skip or an early failure, and reset() accepts that.
        manager.reset();
        encoder.reset();
    }

    // As the capture thread does at each tick.
    void tick() { encoder->DoFrameCaptured(desktop, true); }

    // True once the sharing flag is set. If a share is already on, the flag may answer for the old
    // one, so tests that start again during a share watch the number of data connections instead.
    bool startAt(int8_t level) {
        if (!fake->askForShare(kViewer, level)) return false;
        return waitFor([&] { return entry->Sharing_b8.load(); }, 20s);
    }

    std::unique_ptr<FakeReceiver> fake;
    std::unique_ptr<TDesktopEncoder> encoder;
    std::unique_ptr<TQDMX_Manager> manager;
    // Belongs to the manager and is valid until TearDown. It is a pointer and not an index because
    // a newer receiver pushes this entry from 0 to 1.
    PRQDMXInfo_Ex entry = nullptr;
    const capture::RDesktopBitmap desktop = blocks(1920, 1080);
};

TEST_F(Share, StartAnswersWithTheLevelsSizeOpensTheDataPortAndFramesCountFromOne) {
    ASSERT_TRUE(fake->askForShare(kViewer, 2, 0xABCD));
    ASSERT_TRUE(waitFor([&] { return entry->Sharing_b8.load(); }, 20s));
    const auto accepts = fake->castMessages(2401);
    ASSERT_EQ(accepts.size(), 1u);
    EXPECT_EQ(accepts[0].Head_r.Head_r.Kind_u8, 1);
    EXPECT_EQ(accepts[0].Head_r.ACK_b8, 1);
    EXPECT_EQ(accepts[0].Head_r.Sender_e16, 30004);
    EXPECT_EQ(accepts[0].Head_r.Recevier_e16, 30005);
    // Level 2 is a quarter of the 1920 x 1080 desktop: 480 wide, and 1080 / 4 = 270 goes up to the
    // next multiple of 16, which is 272.
    EXPECT_EQ(accepts[0].Info_r.PicWidth_u16, 480);
    EXPECT_EQ(accepts[0].Info_r.PicHeight_u16, 272);
    EXPECT_EQ(accepts[0].Info_r.FrameRate_u8, 30);
    EXPECT_EQ(accepts[0].Info_r.Context_u64, 0xABCDu) << "the requester's token is echoed";
    EXPECT_EQ(accepts[0].Info_r.Viewer_ID_u64, kViewer);

    // No wait is needed: the flag is set after the 2403 was answered, so the opening has already
    // reached the fake.
    ASSERT_EQ(fake->dataOpenings().size(), 1u);
    const auto open = sharing::RMessage_CastDesktop::read(fake->dataOpenings()[0]);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->Head_r.SubType_e16, 2403);
    EXPECT_EQ(open->Head_r.Head_r.Kind_u8, 0);
    // Two tokens are in use. The requester's goes back on the control connection, the data
    // connection carries another one.
    EXPECT_NE(open->Info_r.Context_u64, 0xABCDu) << "the data channel carries the sender's own token";
    EXPECT_EQ(open->Info_r.PicWidth_u16, 480);
    EXPECT_EQ(open->Info_r.StreamIndex_n8, 2);
    EXPECT_EQ(manager->CurrentQDMX_prp(), entry);
    EXPECT_EQ(entry->ShareToViewerID_u64.load(), kViewer);
    EXPECT_EQ(entry->Port_DVS_u16.load(), fake->dataPort());
    EXPECT_TRUE(entry->ClientSocket_DVS_t->NoDelay_b8p());
    EXPECT_GE(entry->ClientSocket_DVS_t->GetSendBufSize(), int32_t(kShareSendBufferSize));

    for (int i = 0; i < 4; ++i) tick();
    ASSERT_TRUE(waitFor([&] { return fake->frames().size() >= 4; }, 20s));
    const auto frames = fake->frames();
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& h = frames[i].head;
        EXPECT_EQ(h.Magic_u32, 0x4B575853u);
        // The counter starts at 1 for the share's first frame, so frame i of the list carries i +
        // 1.
        EXPECT_EQ(h.Count_u8, i + 1);
        // The first frame has to be a key frame (1), as a decoder can start nowhere else; the ones
        // after it are of type 50.
        EXPECT_EQ(h.FrameType_u8, i == 0 ? 1 : 50) << "frame " << i;
        EXPECT_EQ(h.EncodeKind_u8, 0) << "H.264";
        EXPECT_EQ(h.PicWidth_u16, 480);
        EXPECT_EQ(h.PicHeight_u16, 272);
        // The size field counts 16 bytes more than the payload: 1000 bytes of picture give 1016.
        // SendedFrameSize_u32, checked below, is the payload alone.
        EXPECT_EQ(size_t(h.Size_n32), frames[i].payload.size() + 16);
    }
    EXPECT_EQ(entry->SendedFrameSize_u32.load(), frames.back().payload.size());
}

TEST_F(Share, CounterWrapsFrom255To0AndANewShareStartsAt1Again) {
    ASSERT_TRUE(startAt(2));
    // This encoder never encodes. It only lends its width and height, and the packets go straight
    // to the manager, so the test controls the exact number of frames.
    TAVEncoder sized;
    sized.setVideo_Width_n32p(480);
    sized.setVideo_Height_n32p(272);
    const uint8_t packet[5] = {0, 0, 0, 1, 9};
    for (int i = 0; i < 257; ++i) manager->DoFrameEncoded(sized, packet, 5, kCodecHevc, 50, 2);
    ASSERT_TRUE(waitFor([&] { return fake->frames().size() >= 257; }, 20s));
    const auto frames = fake->frames();
    // Frame i carries (i + 1) modulo 256: index 254 has 255, index 255 has 0 and index 256 has 1.
    // The 0 is not left out at the wrap.
    EXPECT_EQ(frames[254].head.Count_u8, 255);
    EXPECT_EQ(frames[255].head.Count_u8, 0);
    EXPECT_EQ(frames[256].head.Count_u8, 1);
    EXPECT_EQ(frames[0].head.EncodeKind_u8, 1) << "HEVC";

    // The last two arguments are Kind and ACK: here a request (0) that wants no answer (0).
    ASSERT_TRUE(fake->sendControl(sharing::makeCastDesktop(2410, 30005, 30004, {fake->id()}, 0, 0).bytes()));
    ASSERT_TRUE(waitFor([&] { return !entry->Sharing_b8; }, 20s));
    ASSERT_TRUE(startAt(2));
    manager->DoFrameEncoded(sized, packet, 5, kCodecH264, 1, 2);
    // The fake keeps the frames of all its data connections in one list, so the new share's first
    // frame is number 258, at index 257.
    ASSERT_TRUE(waitFor([&] { return fake->frames().size() >= 258; }, 20s));
    EXPECT_EQ(fake->frames()[257].head.Count_u8, 1);
}

TEST_F(Share, LevelChangeMakesTheNextFrameAKeyFrameAtTheNewSize) {
    ASSERT_TRUE(startAt(2));
    tick();
    tick();
    // Both frames must have arrived before the level changes; then frames()[2] is certainly the
    // first one made after the change.
    ASSERT_TRUE(waitFor([&] { return fake->frames().size() >= 2; }, 20s));
    sharing::RCastDesktopInfo level;
    level.YKFC_ID_u64 = fake->id();
    level.StreamIndex_n8 = 3;
    ASSERT_TRUE(fake->sendControl(sharing::makeCastDesktop(2412, 30005, 30004, level).bytes()));
    ASSERT_TRUE(waitFor([&] { return entry->StreamIndex_n8 == 3; }, 20s));
    tick();
    ASSERT_TRUE(waitFor([&] { return fake->frames().size() >= 3; }, 20s));
    const auto h = fake->frames()[2].head;
    EXPECT_EQ(h.FrameType_u8, 1);
    // Level 3 is an eighth: 1920 / 8 = 240, and 1080 / 8 = 135 goes up to 144, the next multiple
    // of 16.
    EXPECT_EQ(h.PicWidth_u16, 240);
    EXPECT_EQ(h.PicHeight_u16, 144);

    level.StreamIndex_n8 = 7;  // no such level: the pictures go on at 3
    ASSERT_TRUE(fake->sendControl(sharing::makeCastDesktop(2412, 30005, 30004, level).bytes()));
    // Sent behind the 2412 on the same connection and therefore handled after it. Checking the
    // level at once could pass merely because the 2412 had not been read yet.
    ASSERT_TRUE(fake->sendControl(sharing::makeCastDesktop(2411, 30005, 30004, level).bytes()));
    ASSERT_TRUE(waitFor([&] { return manager->TakeForceKeyFrame(*entry, false); }, 20s)) << "the 2411 came through";
    EXPECT_EQ(entry->StreamIndex_n8, 3);
}

TEST_F(Share, StopWithAnAnswerWantedIsAnsweredWithTheSameBodyAndEnds) {
    ASSERT_TRUE(startAt(2));
    sharing::RCastDesktopInfo body;
    body.YKFC_ID_u64 = fake->id();
    body.Viewer_ID_u64 = kViewer;
    // Differs from the token the share was started with, so the answer has to echo this message's
    // body and not values remembered from the start.
    body.Context_u64 = 0x4242;
    body.StreamIndex_n8 = 2;
    ASSERT_TRUE(fake->sendControl(sharing::makeCastDesktop(2410, 30005, 30004, body, 0, 1).bytes()));
    ASSERT_TRUE(waitFor([&] { return !fake->castMessages(2410).empty(); }, 20s));
    const auto answer = fake->castMessages(2410)[0];
    EXPECT_EQ(answer.Head_r.Head_r.Kind_u8, 1);
    // The answer asks for none in return; otherwise the two sides would go on answering each
    // other.
    EXPECT_EQ(answer.Head_r.ACK_b8, 0);
    EXPECT_EQ(answer.Info_r.Context_u64, body.Context_u64);
    EXPECT_EQ(answer.Info_r.Viewer_ID_u64, body.Viewer_ID_u64);
    EXPECT_EQ(answer.Info_r.StreamIndex_n8, body.StreamIndex_n8);
    ASSERT_TRUE(waitFor([&] { return !entry->Sharing_b8 && fake->dataCloses() == 1; }, 20s));
    EXPECT_EQ(manager->CurrentQDMX_prp(), nullptr);
    EXPECT_EQ(entry->ShareToViewerID_u64.load(), 0u);
    EXPECT_TRUE(entry->Logined_b8) << "the login outlives the share";
}

TEST_F(Share, StopEndsTheShareEvenWhenItsAnswerCannotGo) {
    ASSERT_TRUE(startAt(2));
    // A receiver that reads nothing more: the control connection fills up.
    fake->holdControl(true);
    auto& control = *entry->ClientSocket_CMD_t;
    // A small buffer on the sender's side makes the connection fill up after little data.
    control.SetSendBufSize(4096);
    const std::vector<uint8_t> filler(65536, 0);
    // Each poll sends another 64 KiB until SendBuf takes nothing and returns 0. From then on an
    // answer to a stop cannot go out either.
    ASSERT_TRUE(waitFor([&] { return control.SendBuf(filler.data(), int32_t(filler.size())) == 0; }, 20s));
    sharing::RCastDesktopInfo body;
    body.YKFC_ID_u64 = fake->id();
    // The unforced stop comes first because it has to find the share alive and leave it so; the
    // forced one then ends that same share.
    EXPECT_FALSE(manager->Stop_ShareDesktop(body, false, true)) << "unforced, an unsent answer keeps the share";
    EXPECT_TRUE(entry->Sharing_b8);
    EXPECT_TRUE(manager->Stop_ShareDesktop(body, true, true)) << "forced, as the receiver's stop is";
    EXPECT_FALSE(entry->Sharing_b8);
    EXPECT_EQ(manager->CurrentQDMX_prp(), nullptr);
    EXPECT_FALSE(entry->ClientSocket_DVS_t->Active_b8p());
    EXPECT_TRUE(entry->Logined_b8) << "the login outlives the share";
}

TEST_F(Share, StopWithoutAnswerCutsOffAndAnAnswerToOursClearsSharing) {
    ASSERT_TRUE(startAt(1));
    ASSERT_TRUE(fake->sendControl(sharing::makeCastDesktop(2410, 30005, 30004, {fake->id()}, 0, 0).bytes()));
    ASSERT_TRUE(waitFor([&] { return !entry->Sharing_b8 && fake->dataCloses() == 1; }, 20s));
    EXPECT_TRUE(fake->castMessages(2410).empty()) << "no answer wanted";
    ASSERT_TRUE(startAt(1));
    // Kind 1 marks this 2410 as an answer to a stop. It ends the share just as a request does.
    ASSERT_TRUE(fake->sendControl(sharing::makeCastDesktop(2410, 30005, 30004, {fake->id()}, 1, 0).bytes()));
    ASSERT_TRUE(waitFor([&] { return !entry->Sharing_b8; }, 20s));
}

TEST_F(Share, StartsWithoutAViewerOrALevelAreIgnoredAndLevelFourIsNotAnswered) {
    // The contexts 1 to 4 number the requests, so the one acceptance tells which of them was
    // obeyed.
    ASSERT_TRUE(fake->askForShare(0, 2, 1));
    ASSERT_TRUE(fake->askForShare(kViewer, -1, 2));
    ASSERT_TRUE(fake->askForShare(kViewer, 4, 3));
    ASSERT_TRUE(fake->askForShare(kViewer, 2, 4));  // handled after the others: the stream keeps its order
    ASSERT_TRUE(waitFor([&] { return entry->Sharing_b8.load(); }, 20s));
    const auto accepts = fake->castMessages(2401);
    ASSERT_EQ(accepts.size(), 1u);
    EXPECT_EQ(accepts[0].Info_r.Context_u64, 4u);
    // The three requests are passed over in silence; not even a refusal is sent.
    EXPECT_TRUE(fake->castMessages(2402).empty());
    EXPECT_EQ(fake->dataConnections(), 1u);
}

TEST_F(Share, StartWhileFramesFlowOpensTheNewDataConnectionWithIts2403First) {
    ASSERT_TRUE(startAt(2));
    std::atomic<bool> stop{false};
    // Plays the capture thread at full speed: it asks before each frame and sends whenever it is
    // allowed to. A gap between connecting and the 2403 would let a frame slip in first.
    std::thread capture([&] {
        TAVEncoder sized;
        sized.setVideo_Width_n32p(480);
        sized.setVideo_Height_n32p(272);
        const uint8_t packet[5] = {0, 0, 0, 1, 9};
        while (!stop) {
            bool can = false;
            manager->DoPrevCapture(can);
            if (can) manager->DoFrameEncoded(sized, packet, 5, kCodecH264, 50, 2);
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int again = 0; again < 3; ++again) {
        // Taken before the request: the flag may still be set from the old share, so only a
        // growing number of connections shows that the new start got through.
        const size_t before = fake->dataConnections();
        ASSERT_TRUE(fake->askForShare(kViewer, 2, 100 + again));
        ASSERT_TRUE(waitFor([&] { return fake->dataConnections() > before && entry->Sharing_b8; }, 20s));
    }
    stop = true;
    capture.join();
    const auto openings = fake->dataOpenings();
    // One opening from the first start and one from each of the three repeats.
    ASSERT_EQ(openings.size(), 4u);
    for (const auto& opening : openings) {
        const auto open = sharing::RMessage_CastDesktop::read(opening);
        ASSERT_TRUE(open) << "a frame came before the 2403";
        EXPECT_EQ(open->Head_r.SubType_e16, 2403);
    }
}

TEST_F(Share, NothingIsCapturedForANewDataConnectionBeforeIts2405) {
    ASSERT_TRUE(startAt(2));
    // The first share was accepted in the usual way; from here on new data connections get no
    // answer.
    fake->setData(FakeReceiver::Data::Silence);
    ASSERT_TRUE(fake->askForShare(kViewer, 2, 77));
    // Connected and waiting for the answer: the old share's flag must not
    // let frames into the new connection.
    ASSERT_TRUE(waitFor([&] { return fake->dataOpenings().size() == 2; }, 20s));
    // Starts as true, so the manager has to clear it; leaving it untouched would fail the test.
    bool can = true;
    manager->DoPrevCapture(can);
    EXPECT_FALSE(can);
    // One connection of the first share and three tries of the second start make 4.
    ASSERT_TRUE(waitFor([&] { return fake->dataConnections() == 4; }, 20s)) << "the three tries of the new start";
    EXPECT_TRUE(fake->frames().empty());
}

TEST_F(Share, WithoutA2405TheDataConnectionIsTriedThreeTimes) {
    fake->setData(FakeReceiver::Data::Silence);
    ASSERT_TRUE(fake->askForShare(kViewer, 2));
    ASSERT_TRUE(waitFor([&] { return fake->dataConnections() == 3; }, 30s));
    ASSERT_TRUE(waitFor([&] { return fake->dataCloses() >= 1; }, 30s)) << "the last try is closed too";
    // Gives a fourth try 1.5 s to show up.
    EXPECT_FALSE(waitFor([&] { return fake->dataConnections() > 3; }, 1500ms));
    EXPECT_EQ(fake->dataOpenings().size(), 3u) << "each try sends its 2403";
    EXPECT_FALSE(entry->Sharing_b8);
    EXPECT_EQ(manager->CurrentQDMX_prp(), nullptr);
}

TEST_F(Share, RefusedDataChannelIsNotTriedAgain) {
    // A refusal is a definite answer, unlike silence, and so ends the start after a single
    // connection.
    fake->setData(FakeReceiver::Data::Refuse);
    ASSERT_TRUE(fake->askForShare(kViewer, 2));
    ASSERT_TRUE(waitFor([&] { return fake->dataCloses() == 1; }, 30s));
    EXPECT_FALSE(waitFor([&] { return fake->dataConnections() > 1; }, 1500ms));
    EXPECT_FALSE(entry->Sharing_b8);
}

TEST_F(Share, RefusedDataConnectEndsTheStartAtOnce) {
    FakeReceiver nobody(0x2002);
    // The port is read while the second fake still listens. Once it has stopped, this is a port
    // where a connect is refused.
    const uint16_t closedPort = nobody.dataPort();
    nobody.listen(false);
    sharing::RCastDesktopInfo ask;
    ask.YKFC_ID_u64 = fake->id();
    ask.Viewer_ID_u64 = kViewer;
    ask.Port_u16 = closedPort;
    ask.StreamIndex_n8 = 2;
    // On this thread: the start's result tells that it ended.
    EXPECT_FALSE(manager->Start_ShareDesktop(ask));
    EXPECT_FALSE(entry->Sharing_b8);
    // The fake reads its control connection on its own thread.
    EXPECT_TRUE(waitFor([&] { return fake->castMessages(2401).size() == 1u; }, 10s))
        << "the start was answered before the connect failed";
}

TEST_F(Share, FailedFrameSendClosesTheDataConnectionAndNothingMoreIsCaptured) {
    ASSERT_TRUE(startAt(2));
    bool can = false;
    manager->DoPrevCapture(can);
    EXPECT_TRUE(can);
    // Closes the sender's own end without touching the share's state, so only the connection can
    // tell the next capture to stop.
    entry->ClientSocket_DVS_t->Close();  // as a send that failed leaves it
    manager->DoPrevCapture(can);
    EXPECT_FALSE(can);
    EXPECT_TRUE(entry->Sharing_b8) << "until the receiver starts again";
}

TEST_F(Share, NewReceiverTakesOverTheLoginAndEndsTheShare) {
    ASSERT_TRUE(startAt(2));
    // Another id and another address: with the same address the announcement would be merged into
    // the existing entry.
    FakeReceiver second(0x2003, "127.0.0.3");
    manager->AddQDMX(second.info());
    EXPECT_EQ(manager->Count(), 2u);
    // The newcomer is put in front. As only entry 0 is logged in to, this order decides which
    // receiver is served.
    EXPECT_EQ(manager->InfoOf(*manager->GetQDMX_ByIndex(0)).ID_u64, second.id());
    EXPECT_EQ(manager->GetQDMX_ByIndex(1), entry);
    // Checked without waiting: the share has ended by the time AddQDMX returns. What the fake sees
    // of it takes longer and is waited for below.
    EXPECT_EQ(manager->CurrentQDMX_prp(), nullptr);
    EXPECT_FALSE(entry->Sharing_b8);
    ASSERT_TRUE(waitFor([&] { return fake->dataCloses() == 1 && !fake->closeTicks().empty(); }, 20s));
    ASSERT_TRUE(waitFor([&] { return loggedIn(*manager, 0); }, 20s));
    EXPECT_FALSE(entry->Logined_b8) << "only entry 0 is logged in to";
}

// --- remote input ---------------------------------------------------------------

Bytes mouseInput(int32_t event, uint8_t button, int32_t x, int32_t y, uint16_t w, uint16_t h, int32_t wheel = 0) {
    sharing::RMessage_RemoteInput m;
    m.Head_r = sharing::makeShareHead(2, 808, 30005, 30004, 0);
    m.ViewerID_u64 = kViewer;
    m.SharerID_text = "123";
    m.Event.assign(32, 0);
    std::memcpy(m.Event.data(), &event, 4);
    m.Event[9] = button;
    std::memcpy(m.Event.data() + 12, &wheel, 4);
    std::memcpy(m.Event.data() + 20, &w, 2);
    std::memcpy(m.Event.data() + 22, &h, 2);
    std::memcpy(m.Event.data() + 24, &x, 4);
    std::memcpy(m.Event.data() + 28, &y, 4);
    return m.bytes();
}

// Builds an 809. Its event is shorter, 16 bytes, with the kind at 0 and the key at 12.
Bytes keyInput(int32_t event, uint16_t key) {
    sharing::RMessage_RemoteInput m;
    m.Head_r = sharing::makeShareHead(2, 809, 30005, 30004, 0);
    m.ViewerID_u64 = kViewer;
    m.SharerID_text = "123";
    m.Event.assign(16, 0);
    std::memcpy(m.Event.data(), &event, 4);
    std::memcpy(m.Event.data() + 12, &key, 2);
    return m.bytes();
}

TEST_F(Share, RemoteInputIsObeyedOnlyWhileSharingAndOnlyFromTheSharedReceiversAddress) {
    testsupport::PlainDatagramSocket fromReceiver("127.0.0.1");
    testsupport::PlainDatagramSocket fromElsewhere("127.0.0.9");
    const sockaddr_in to = testsupport::loopbackAddress(manager->ListenPort_u16p());
    const Bytes move = mouseInput(1, 0, 320, 240, 640, 480);

    ASSERT_TRUE(fromReceiver.sendTo(to, move));
    // The counters only grow, so each step waits for the next total: 1 refused before the share, 2
    // after the datagram from the other address.
    ASSERT_TRUE(waitFor([&] { return manager->RemoteInputStats().refused == 1; }, 10s)) << "not sharing yet";

    ASSERT_TRUE(startAt(2));
    ASSERT_TRUE(fromElsewhere.sendTo(to, move));
    ASSERT_TRUE(waitFor([&] { return manager->RemoteInputStats().refused == 2; }, 10s)) << "another address";

    // A picture of width 0 leaves nothing to scale x by, so the event has to be dropped before the
    // position is worked out.
    Bytes widthZero = mouseInput(0, 0, 1, 1, 0, 480);
    Bytes pastTheEnd = keyInput(0, 0x41);
    pastTheEnd[56] = 200;  // L runs past the message
    Bytes sizePastDatagram = keyInput(0, 0x41);
    // Makes the declared size one byte larger than what is sent.
    sizePastDatagram[4] = uint8_t(sizePastDatagram.size() + 1);
    // Sent from the receiver's own address during a share, so their content is the only ground for
    // turning them down.
    for (const Bytes* d : {&widthZero, &pastTheEnd, &sizePastDatagram}) ASSERT_TRUE(fromReceiver.sendTo(to, *d));
    ASSERT_TRUE(waitFor([&] { return manager->RemoteInputStats().malformed == 3; }, 10s));
    EXPECT_TRUE(input.take().empty()) << "nothing refused reaches the desktop";

    // The same bytes that were refused twice above; only the state and the source address have
    // changed.
    ASSERT_TRUE(fromReceiver.sendTo(to, move));
    ASSERT_TRUE(waitFor([&] { return manager->RemoteInputStats().executed == 1; }, 10s));
    // Half of the 640 x 480 picture is half of the screen: 1920 + 320 * 1920 / 640 = 2880 across,
    // and 240 * 1080 / 480 = 540 down.
    EXPECT_EQ(input.take(), std::vector<std::string>{"move 2880,540"});
}

// --- the search ------------------------------------------------------------------

// Where receivers hear the searches: every search's source address and port.
class SearchEars {
public:
    SearchEars() {
        socket_.SetPort_u16p(sharing::kPortSearch);
        // Set before Open, so that no datagram can arrive without a handler. It may run on the
        // socket's own thread, hence the lock around heard_.
        socket_.OnRead_fm = [this](uint32_t, uint8_t* data, uint32_t size, sockaddr_in& peer) {
            const auto head = RMessageHead_Head::read({data, size});
            // Other traffic on the search port is passed over: just a bare head of 24 bytes with
            // type 1 and 493 counts as a search. A datagram too short for a head gives no head at
            // all.
            if (!head || head->MainType_e8 != 1 || head->SubType_e16 != 493 || size != 24) return;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
            std::lock_guard lock(mutex_);
            // The value in the head is the port where the searcher wants its answers, which need
            // not be the port the datagram came from.
            heard_.emplace_back(text, head->Value_n32);
        };
        socket_.Open(true);
    }
    // Closed here and not left to the member's destructor: mutex_ and heard_ are declared after
    // socket_ and are destroyed before it, while the handler still uses them.
    ~SearchEars() { socket_.Close(); }
    bool ok() const { return socket_.Active_b8p(); }
    std::vector<std::pair<std::string, int32_t>> heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

private:
    TServerSocket_UDP socket_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, int32_t>> heard_;
};

TEST_F(Manager, WithOneAddressTheSearchCarriesTheIdlePortFrom65456AndAnAnnouncementIsLoggedInTo) {
    // Opened before the manager, so that its first search is already heard.
    SearchEars ears;
    ASSERT_TRUE(ears.ok());
    // Worked out before the manager starts: afterwards the manager itself holds the port, and the
    // same question could get another answer.
    const uint16_t expected = sharing::TArithmeticFunction::GetIdlePort(65456, 1);
    TQDMX_Manager manager(links());
    EXPECT_EQ(manager.ListenPort_u16p(), expected);
    ASSERT_TRUE(waitFor([&] { return ears.heard().size() >= 2; }, 20s));
    for (const auto& [from, port] : ears.heard()) {
        EXPECT_EQ(port, expected) << from;
        EXPECT_EQ(from, "10.200.0.1") << "unbound, out of the one adapter";
    }
    // The announcement answers at the port the search named.
    FakeReceiver fake(0x3001);
    auto announce = sharing::makeAnnouncement(sharing::makeShareHead(1, 493, 30004, 30005, 24, 0, 1), fake.id(),
                                              "127.0.0.1");
    // The announcement has to name the fake's real control port, since that is where the manager
    // logs in.
    announce.Info_r.Port_Cmd_u16 = fake.controlPort();
    testsupport::PlainDatagramSocket receiver("127.0.0.1");
    Bytes shortAnnounce = announce.bytes();
    shortAnnounce.resize(200);
    ASSERT_TRUE(receiver.sendTo(testsupport::loopbackAddress(expected), shortAnnounce));
    ASSERT_TRUE(receiver.sendTo(testsupport::loopbackAddress(expected), announce.bytes()));
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 20s));
    EXPECT_EQ(manager.Count(), 1u) << "a truncated announcement adds nothing";
    EXPECT_EQ(manager.InfoOf(*manager.GetQDMX_ByIndex(0)).ID_u64, fake.id());
}

// True only if the command succeeded, so a missing v1 or an address that is already there gives
// false.
bool addSecondAddress() { return std::system("ip addr add 10.200.1.1/24 brd + dev v1 2>/dev/null") == 0; }

TEST_F(Manager, WithTwoAddressesTheSearchGoesOncePerAddressAndCarries50001) {
    // Has to come before the manager is made, because the number of addresses decides between an
    // idle port and the fixed 50001.
    ASSERT_TRUE(addSecondAddress()) << "needs v1 in this network";
    SearchEars ears;
    ASSERT_TRUE(ears.ok());
    TQDMX_Manager manager(links());
    EXPECT_EQ(manager.ListenPort_u16p(), 50001);
    // Four searches are two rounds over the two addresses.
    ASSERT_TRUE(waitFor([&] { return ears.heard().size() >= 4; }, 20s));
    int first = 0, second = 0;
    for (const auto& [from, port] : ears.heard()) {
        EXPECT_EQ(port, 50001) << from;
        // The comparison adds 1 or 0.
        first += from == "10.200.0.1";
        second += from == "10.200.1.1";
    }
    EXPECT_GE(first, 2);
    EXPECT_GE(second, 2);
    // The list may be read in the middle of a round, when one address has been served and the
    // other has not; hence a difference of 1 is allowed.
    EXPECT_LE(std::abs(first - second), 1) << "once per address each round";
}

TEST_F(Manager, ListenPortThatDoesNotOpenIsTriedAgainAtEachSearch) {
    // The second address makes the manager want exactly 50001. With a single address it would look
    // for an idle port and get round the blocker.
    ASSERT_TRUE(addSecondAddress()) << "needs v1 in this network";
    const int blocker = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(50001);
    // Holds the port on all local addresses, as sin_addr is left at zero, so the manager's own
    // attempt to open it fails.
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    SearchEars ears;
    TQDMX_Manager manager(links());
    // 0 tells that no port is open.
    EXPECT_EQ(manager.ListenPort_u16p(), 0);
    EXPECT_FALSE(waitFor([&] { return !ears.heard().empty(); }, 3s)) << "no search names a port nobody holds";
    ::close(blocker);
    // With the blocker gone the same manager gets the port at one of its next rounds, and only
    // then does a search go out.
    ASSERT_TRUE(waitFor([&] { return manager.ListenPort_u16p() == 50001 && !ears.heard().empty(); }, 20s));
    // Even the very first search heard names the port, so none was sent while it was closed.
    EXPECT_EQ(ears.heard()[0].second, 50001);
}

}  // namespace
}  // namespace sender
