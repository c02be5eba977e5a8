// The desktop-sharer manager with a stand-in receiver process: it learns the
// receiver's address from the heartbeat of the receiver it started only, takes
// the sharer list whole or not at all, keeps new sharers in DIA.ifm, answers
// the receiver's viewer query, starts the receiver again when it ends or goes
// silent, and a viewer's mouse and keys under remote control reach the
// receiver as the sender's remote-input messages.
#include "host/core/capture/desktop_sharer_manager.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <fstream>

#include "common/base/bytes.h"
#include "common/config/host_names.h"
#include "host/contents/desktop_sharer_content.h"
#include "host/panel/kit/label.h"
#include "host/core/capture/capture_backend.h"
#include "host/core/capture/direct3d.h"
#include "host/core/port/viewer_command_dispatch.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/presence.h"
#include "platform/video_devices.h"
#include "platform/process.h"
#include "sharing/protocol/share_protocol.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Port and address go in network byte order, so the tests turn a recorded port back with ntohs
// before comparing it.
sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// The default port 40001 is where the heartbeat seems to come from, so later commands are expected
// there. A test that must tell the asker's address from that one passes another port.
RWallCommand fromReceiver(Bytes data, uint16_t port = 40001) { return RWallCommand{std::move(data), loopback(port)}; }

Bytes sharerList(std::vector<sharing::RSharerListEntry> entries) {
    return sharing::makeSharerList(std::move(entries)).bytes();
}

// One capture device of the wall PC, never delivering a frame.
class OneGrabber : public ICaptureBackend {
public:
    // Run reports success without a device behind it and the frame callback is never called, so a
    // play can start while no picture arrives.
    struct Stream : ICaptureStream {
        bool Run() override { return true; }
        void Stop() override {}
    };
    // The list is borrowed from the test. Open appends the device's url to it, which shows both
    // which device was opened and how often.
    explicit OneGrabber(std::vector<std::string>* opened) : opened_(opened) {}
    std::vector<TCaptureDevice> ListDevices() override {
        return {{"Grabber", "/dev/video0", {{platform::fourcc('Y', 'U', 'Y', 'V'), "YUY2", 640, 480, 333333}}}};
    }
    std::unique_ptr<ICaptureStream> Open(const TCaptureDevice& d, const TCaptureFormat&, FOnCaptureFrame) override {
        opened_->push_back(d.Url);
        return std::make_unique<Stream>();
    }

private:
    std::vector<std::string>* opened_;
};

// Each test gets a manager whose receiver is a real but idle process. The test plays the
// receiver's part by calling the manager's handlers directly and reads the replies from the
// recorded messages instead of a socket.
struct SharerManager : ::testing::Test {
    viewers::testing::WallRig rig{viewers::testing::gridLayout(2, 1), {}};
    TDirect3D renderer;  // the capture inputs' previews draw through it
    testsupport::ScratchDir hostDir;
    std::unique_ptr<contents::TPlayerLauncher> launcher;
    std::unique_ptr<TDesktopSharer_Manager> manager;
    // Messages the manager sent, in order, each with its destination. The record also outlives a
    // second make, so tests that count messages clear it after their preparation.
    std::vector<std::pair<sockaddr_in, Bytes>> sent;
    int listChanges = 0;
    // The process id keeps test processes running side by side from seeing each other's caption.
    const std::string caption = "KWX_test_receiver_" + std::to_string(::getpid());
    QObject presenceTarget;
    // Empty until a test claims the caption; while it is empty a share is refused. It is declared
    // after its target, so it is destroyed first.
    std::optional<platform::WindowPresence> receiverCaption;

    // Every test starts with a default manager. One that needs other settings calls make again,
    // which ends this one first.
    void SetUp() override { make({}); }
    void make(std::function<void(TDesktopSharer_Manager::Settings&)> adjust,
              std::unique_ptr<TDS_VideoInputManager> inputs = nullptr) {
        // The old manager holds a plain pointer to the launcher that is replaced below, so it has
        // to be gone before that happens.
        if (manager) endManager();
        // The receiver: any program that runs; the test speaks for it.
        const auto program = hostDir.path() / kShareReceiverProgram;
        std::filesystem::create_directories(program.parent_path());
        // The temporary stream closes at the end of the statement, so the script is complete
        // before it is made executable and run. With exec the sleep keeps the shell's process id,
        // and ending that one id leaves no child behind.
        std::ofstream(program) << "#!/bin/sh\nexec sleep 3600\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        launcher = std::make_unique<contents::TPlayerLauncher>(contents::TPlayerLauncher::Settings{hostDir.path()});
        TDesktopSharer_Manager::Settings s;
        s.storeFile = hostDir.path() / "System/DIA/DIA.ifm";
        s.launcher = launcher.get();
        s.receiverCaption = caption;
        s.hostId = 99;
        // Takes the place of the socket: the bytes are copied, because the span is only borrowed
        // for the call, and the full size is returned as a complete send would.
        s.sendTo = [this](const sockaddr_in& to, std::span<const uint8_t> m) {
            sent.emplace_back(to, Bytes(m.begin(), m.end()));
            return static_cast<int32_t>(m.size());
        };
        s.activeViewer = TDesktopSharer_Manager::ActiveViewerOf(rig.face());
        s.listChanged = [this] { ++listChanges; };
        // Called after the defaults are set and before the settings are moved away, so a test can
        // override any of them.
        if (adjust) adjust(s);
        manager = std::make_unique<TDesktopSharer_Manager>(std::move(s), std::move(inputs));
        // The links belong to this manager, so they are registered again on each make, and before
        // the receiver is started.
        contents::registerDesktopSharerContent(rig.face().contentMakers(), manager->ContentLinks());
        manager->StartReceiver();
    }
    void TearDown() override {
        // A playing share sends its stop through the manager, so the viewers stop while the
        // manager still exists.
        for (auto* v : rig.viewers()) v->StopPlay(false);
        endManager();
    }
    void endManager() {
        const int pid = manager->Receiver().pid;
        manager->Shutdown();
        if (pid > 0) platform::endProcess(pid, 5s);
        manager.reset();
    }
    // Carries the pid of the receiver running now, which is what makes the manager accept it.
    // After a restart an earlier heartbeat no longer counts and this has to be called again.
    void heartbeat() { manager->OnHeartbeat(fromReceiver(sharing::makeHeartMsg(manager->Receiver().pid).bytes())); }
    void listSharer77() {
        // A failed assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(manager->OnSharerList(fromReceiver(sharerList({{77, false, htonl(0x0A000002), u"PC-7"}}))));
    }
    // A shared desktop of sharer 77 in the first viewer, steered from the wall.
    viewers::TWindowViewer& editedViewer() {
        // The order matters: a share is refused while the caption is not held, while the
        // receiver's address is unknown, or while the sharer is not listed. Editing in turn needs
        // the started share.
        receiverCaption = platform::WindowPresence::claim(caption, &presenceTarget);
        EXPECT_TRUE(receiverCaption);
        heartbeat();
        listSharer77();
        viewers::TWindowViewer& v = *rig.viewers()[0];
        EXPECT_EQ(v.StartPlayScreencaster(u"77", 0, false), viewers::PlayResult::Started);
        EXPECT_TRUE(v.StartClientEdit());
        // Drops the start command, so that the first recorded message is the first forwarded
        // input.
        sent.clear();
        return v;
    }
};

TEST_F(SharerManager, OnlyTheStartedReceiversHeartbeatGivesItsAddress) {
    ASSERT_TRUE(manager->Receiver());
    listSharer77();
    EXPECT_FALSE(manager->StartConnect(u"77", 5, 6)) << "no address yet";
    // Any pid other than the started one will do; the message is otherwise a valid heartbeat.
    manager->OnHeartbeat(fromReceiver(sharing::makeHeartMsg(manager->Receiver().pid + 1).bytes()));
    EXPECT_FALSE(manager->ReceiverAddressKnown()) << "another process's heartbeat";
    heartbeat();
    ASSERT_TRUE(manager->ReceiverAddressKnown());

    ASSERT_TRUE(manager->StartConnect(u"77", 5, 6));
    ASSERT_TRUE(manager->StopConnect(u"77", 5, 6));
    EXPECT_FALSE(manager->StartConnect(u"78", 5, 6)) << "not listed";
    // Two messages for four calls: the start before the address was known and the one for the
    // unlisted sharer were refused without sending anything.
    ASSERT_EQ(sent.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto c = sharing::RHostShareCommand::read(sent[i].second);
        ASSERT_TRUE(c);
        // 801 starts a share and 804 stops it; both carry the same viewer, window and sharer.
        EXPECT_EQ(c->Head_r.SubType_e16, i == 0 ? 801 : 804);
        EXPECT_EQ(c->ViewerID_u64, 5u);
        EXPECT_EQ(c->ViewerWindow_u64, 6u);
        EXPECT_EQ(c->SharerID_u64, 77u);
        EXPECT_EQ(ntohs(sent[i].first.sin_port), 40001) << "to where the heartbeat came from";
    }
}

TEST_F(SharerManager, TheListReadsWholeOrChangesNothingAndNewSharersAreStored) {
    listSharer77();
    ASSERT_EQ(manager->Sharers().size(), 1u);
    EXPECT_EQ(listChanges, 1);
    const RDesktopSharer_Info* s = manager->Get_DesktopInfo(u"77");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Name_pc16, u"PC-7");
    EXPECT_EQ(s->Head_r.DtIP_u32, htonl(0x0A000002));

    // Names another sharer than the stored one, so a damaged copy that was accepted even in part
    // would show up as 78 in the list.
    const Bytes good = sharerList({{78, true, 0, u"PC-8"}});
    // One byte is missing from the last entry, and the size at byte 4 is set to match. The message
    // is consistent as a whole, so it has to be refused for its entry and not for its length.
    Bytes cut(good.begin(), good.end() - 1);
    cut[4] = static_cast<uint8_t>(cut.size());
    Bytes moreCounted = good;
    // Byte 20 is the low byte of the entry count: it now says 2 while the bytes hold one entry.
    moreCounted[20] = 2;
    Bytes otherSender = good;
    // Bytes 14 and 15 are the sender's component, low byte first. The list itself stays valid;
    // only its origin is wrong.
    otherSender[14] = static_cast<uint8_t>(kComponentControlServer & 0xFF);
    otherSender[15] = static_cast<uint8_t>(kComponentControlServer >> 8);
    for (const auto& [name, bad] : {std::pair{"cut", cut}, {"count above the entries", moreCounted},
                                    {"not from the receiver", otherSender}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(manager->OnSharerList(fromReceiver(bad)));
        ASSERT_EQ(manager->Sharers().size(), 1u);
        EXPECT_EQ(manager->Sharers()[0].ID_pc16, u"77");
    }
    // Each refused list is counted once, and none of them reports a change: the single change is
    // still that of the first list.
    EXPECT_EQ(manager->BadSharerLists(), 3u);
    EXPECT_EQ(listChanges, 1);

    // The operator's alias outlives the sharer's absence and the host.
    ASSERT_TRUE(manager->Store().Modify(u"77", u"Lobby", u"", 0, 5));
    // An empty list is a valid one. It removes 77 from the listed sharers but leaves its stored
    // entry alone.
    ASSERT_TRUE(manager->OnSharerList(fromReceiver(sharerList({}))));
    EXPECT_EQ(manager->Get_DesktopInfo(u"77"), nullptr);
    // A second store reads the file from disk, so the name and alias found here were really
    // written and not just held in the first store's memory.
    TDesktopSharerStore again(hostDir.path() / "System/DIA/DIA.ifm");
    ASSERT_TRUE(again.Load());
    ASSERT_TRUE(again.Find(u"77"));
    EXPECT_EQ(again.Find(u"77")->Name_pc16, u"PC-7");
    EXPECT_EQ(again.Find(u"77")->Alias_pc16, u"Lobby");
}

TEST_F(SharerManager, TheInputListShowsListedSharersByAliasAndDropsTheGone) {
    listSharer77();
    // Being listed also stores 78, which is why the Modify below finds it.
    ASSERT_TRUE(manager->OnSharerList(fromReceiver(sharerList({{77, false, 0, u"PC-7"}, {78, false, 0, u"PC-8"}}))));
    ASSERT_TRUE(manager->Store().Modify(u"78", u"Lobby", u"Fire", 0, 5));
    panel::TInputerListView list;
    manager->UpdateDesktopListView(list);
    ASSERT_EQ(list.ItemCount_n32p(), 2);
    EXPECT_EQ(list.Get_InputerViewItem(0)->Name_tp()->text(), "PC-7") << "no alias: the name";
    EXPECT_EQ(list.Get_InputerViewItem(1)->Name_tp()->text(), "Lobby");
    EXPECT_EQ(list.Get_InputerViewItem(1)->Source_r->ID_s16, u"78");
    EXPECT_EQ(list.Get_InputerViewItem(1)->Source_r->Description_s16, u"Fire");
    EXPECT_TRUE(list.Get_InputerViewItem(1)->Online_b8p());
    ASSERT_TRUE(manager->OnSharerList(fromReceiver(sharerList({{78, false, 0, u"PC-8"}}))));
    // The same view is filled again: the row of 77 has to go and 78 moves up to row 0, rather than
    // rows being appended.
    manager->UpdateDesktopListView(list);
    ASSERT_EQ(list.ItemCount_n32p(), 1);
    EXPECT_EQ(list.Get_InputerViewItem(0)->Source_r->ID_s16, u"78");
}

TEST_F(SharerManager, TheViewerQueryIsAnsweredWithTheActiveViewerOrZeros) {
    const Bytes query = sharing::makeViewerQuery();
    // The second viewer is used so that an answer which simply took the first one would fail.
    viewers::TWindowViewer& v = *rig.viewers()[1];
    rig.face().ActiveViewer(&v, false, -1);
    // No heartbeat was given in this test, so the manager knows no receiver address. The answer
    // can only go to the address the query came from.
    manager->OnViewerQuery(fromReceiver(query, 40123));
    rig.face().ActiveViewer(nullptr, false, -1);
    manager->OnViewerQuery(fromReceiver(query, 40123));
    ASSERT_EQ(sent.size(), 2u);
    const auto with = sharing::RMessage_ViewerAnswer::read(sent[0].second);
    const auto without = sharing::RMessage_ViewerAnswer::read(sent[1].second);
    ASSERT_TRUE(with);
    ASSERT_TRUE(without);
    EXPECT_EQ(sent[0].second.size(), sharing::kViewerAnswerSize);
    EXPECT_EQ(ntohs(sent[0].first.sin_port), 40123) << "to the asker";
    EXPECT_EQ(with->ViewerID_u64, v.ID_u64p());
    EXPECT_EQ(with->ViewerWindow_u64, static_cast<uint64_t>(v.winId()));
    EXPECT_EQ(without->ViewerID_u64, 0u);
    EXPECT_EQ(without->ViewerWindow_u64, 0u);
}

TEST_F(SharerManager, AReceiverThatEndedOrWentSilentIsStartedAgain) {
    // Short times, so that both restarts fall well within the waits below.
    make([](TDesktopSharer_Manager::Settings& s) {
        s.silence = 1500ms;
        s.look = 50ms;
        s.restartPause = 50ms;
    });
    const int first = manager->Receiver().pid;
    ASSERT_GT(first, 0);
    ASSERT_TRUE(platform::endProcess(first, 5s));
    // Waits for a running receiver with another pid, since either half alone could hold before the
    // restart is complete.
    ASSERT_TRUE(viewers::testing::waitDelivering([&] { return manager->ReceiverRunning() && manager->Receiver().pid != first; }, 20s));
    const int second = manager->Receiver().pid;
    // Heard once, then silent.
    heartbeat();
    // This one heartbeat starts the silence: none follows, so after 1500 ms without another the
    // second receiver counts as silent although its process still runs.
    EXPECT_TRUE(manager->ReceiverAddressKnown());
    ASSERT_TRUE(viewers::testing::waitDelivering([&] { return manager->ReceiverRunning() && manager->Receiver().pid != second; }, 30s));
    EXPECT_FALSE(platform::isProcessRunning(second)) << "the silent one was ended";
    EXPECT_FALSE(manager->ReceiverAddressKnown()) << "the new one tells its own address";
    // The first start, the one after the end and the one after the silence make three. It is a
    // lower bound, so a further restart does not fail the test.
    EXPECT_GE(manager->ReceiverStarts(), 3u);
}

// The presenter may end it from its tray: it is not started again, while the
// receiver beside it is.
TEST_F(SharerManager, AnInstalledScreencasterStartsOnceAndEndsAtShutDown) {
    // The program has to be in place before make. The manager from SetUp was started without it.
    const auto program = hostDir.path() / kScreencasterProgram;
    std::ofstream(program) << "#!/bin/sh\nexec sleep 3600\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    make([](TDesktopSharer_Manager::Settings& s) {
        s.look = 50ms;
        s.restartPause = 50ms;
    });
    // A copy, so the first child can still be compared after the manager has gone on.
    const contents::RStartedChild first = manager->Screencaster();
    ASSERT_TRUE(contents::TPlayerLauncher::isRunning(first));
    ASSERT_TRUE(platform::endProcess(first.pid, 5s));
    ASSERT_TRUE(platform::endProcess(manager->Receiver().pid, 5s));
    // The receiver was ended after the screencaster, so its restart shows that the manager has
    // looked at its children since. An unchanged screencaster pid then means it was left alone,
    // not that it was checked too early.
    ASSERT_TRUE(viewers::testing::waitDelivering([&] { return manager->ReceiverStarts() >= 2 && manager->ReceiverRunning(); }, 20s));
    EXPECT_EQ(manager->Screencaster().pid, first.pid) << "not started again";

    make({});  // the next host starts it again
    const contents::RStartedChild second = manager->Screencaster();
    ASSERT_TRUE(contents::TPlayerLauncher::isRunning(second));
    // Unlike the receiver, the screencaster is not ended by the fixture, so Shutdown itself must
    // have done it.
    manager->Shutdown();
    EXPECT_FALSE(platform::isProcessRunning(second.pid)) << "ended with the host";
}

TEST_F(SharerManager, ShutDownTellsTheReceiverToEnd) {
    // Without a heartbeat the manager would have no address to send the end command to.
    heartbeat();
    manager->Shutdown();
    ASSERT_EQ(sent.size(), 1u);
    const auto head = RMessageHead_Head::read(sent[0].second);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->MainType_e8, kMainCommand);
    EXPECT_EQ(head->SubType_e16, 800);
    EXPECT_EQ(head->Recevier_e16, kComponentShareReceiver);
}

// The sender's remote input as the receiver forwards it: which message, and
// the event record at 58 + L.
struct SentEvent {
    // Used both for what was read and for what is expected. Fields that a message kind does not
    // carry stay 0.
    uint16_t subType;
    int32_t event;
    uint8_t button;
    uint16_t shift;
    int32_t wheel;
    int32_t x, y;
    uint16_t key;
};

// Checks the envelope with EXPECT, because ASSERT cannot be used in a function that returns a
// value; an unreadable message gives an empty event.
SentEvent readEvent(const Bytes& m, uint64_t viewer, uint16_t width, uint16_t height) {
    const auto input = sharing::RMessage_RemoteInput::read(m);
    EXPECT_TRUE(input);
    if (!input) return {};
    EXPECT_EQ(input->ViewerID_u64, viewer);
    EXPECT_EQ(input->SharerID_text, "77");
    EXPECT_EQ(input->Head_r.Recevier_e16, kComponentSharingSender);
    // For "77" L is 2 x 2 + 2 = 6, so the message has 96 bytes and the event begins at 64. That
    // leaves 32 bytes, which the mouse branch below reads to the end.
    EXPECT_EQ(m.size(), 90u + 2 * 2 + 2) << "L = 2 x characters + 2";
    common::ByteReader r(input->Event);
    SentEvent e{};
    e.subType = input->Head_r.SubType_e16;
    e.event = r.i32();
    EXPECT_EQ(r.u8(), contents::kContentKindSharedDesktop);
    // The field has one byte, so just the low byte of 30004 arrives: 52.
    EXPECT_EQ(r.u8(), 30004 & 0xFF);
    // 808 is a mouse event and 809 a key event. They share the first six bytes and differ after
    // them.
    if (e.subType == 808) {
        r.skip(2);
        r.skip(1);  // the sharer's kind
        e.button = r.u8();
        e.shift = r.u16();
        e.wheel = r.i32();
        r.skip(4);
        // The viewer's size travels with the position, and x and y are in that viewer's own
        // pixels.
        EXPECT_EQ(r.u16(), width);
        EXPECT_EQ(r.u16(), height);
        e.x = r.i32();
        e.y = r.i32();
    } else {
        r.skip(6);
        e.key = r.u16();
        e.shift = r.u16();
    }
    return e;
}

TEST_F(SharerManager, TheViewersMouseAndKeysReachTheSenderUnderRemoteControl) {
    viewers::TWindowViewer& v = editedViewer();
    // A Qt mouse event carries a local and a global position. Both are given consistently; the
    // local one is what has to come out.
    const QPointF at(10, 20), screen = v.mapToGlobal(QPointF(10, 20));
    const QPointF to(30, 40), screenTo = v.mapToGlobal(QPointF(30, 40));
    auto mouse = [&](QEvent::Type type, QPointF p, QPointF g, Qt::MouseButton b, Qt::MouseButtons held,
                     Qt::KeyboardModifiers mods = {}) {
        QMouseEvent e(type, p, g, b, held, mods);
        // sendEvent delivers before it returns, so the messages are recorded in the order of these
        // calls.
        QCoreApplication::sendEvent(&v, &e);
    };
    mouse(QEvent::MouseButtonPress, at, screen, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, screenTo, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, screenTo, Qt::LeftButton, Qt::NoButton);
    {
        QWheelEvent e(to, screenTo, {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&v, &e);
    }
    mouse(QEvent::MouseButtonPress, at, screen, Qt::MiddleButton, Qt::MiddleButton);
    mouse(QEvent::MouseButtonRelease, at, screen, Qt::MiddleButton, Qt::NoButton);
    // A right release without its press: it is forwarded on its own, with the shift key in its
    // flags.
    mouse(QEvent::MouseButtonRelease, to, screenTo, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
    {
        // One press gives two messages, the key and then its character, which is taken from the
        // event's text.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QCoreApplication::sendEvent(&v, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
        QCoreApplication::sendEvent(&v, &up);
    }

    // Nine events give eleven messages: the middle release and the key press give two each. In the
    // mouse rows event 0 is down, 1 move, 2 up and 3 wheel; button 0 is left, 1 right and 2
    // middle. The flags add 8 for a held left button, 32 for a held middle one and 1 for shift.
    const std::vector<SentEvent> want = {
        {808, 0, 0, 8, 0, 10, 20, 0},     // left down, the left button held
        {808, 1, 2, 8, 0, 30, 40, 0},     // move, as the middle button
        {808, 2, 0, 0, 0, 30, 40, 0},     // left up
        {808, 3, 2, 0, 120, 30, 40, 0},   // wheel
        {808, 0, 2, 32, 0, 10, 20, 0},    // middle down
        {808, 2, 2, 0, 0, 10, 20, 0},     // middle up ...
        {808, 2, 2, 0, 0, 10, 20, 0},     // ... and its release, an up too: the middle button is let go
        {808, 2, 1, 1, 0, 30, 40, 0},     // right up with shift
        {809, 0, 0, 0, 0, 0, 0, 0x41},    // key down: the virtual key
        {809, 1, 0, 512, 0, 0, 0, u'a'},  // the character
        {809, 2, 0, 0, 0, 0, 0, 0x41},    // key up
    };
    // Has to stop the test on a mismatch, because the loop indexes the sent messages by the
    // expected ones.
    ASSERT_EQ(sent.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const SentEvent got = readEvent(sent[i].second, v.ID_u64p(), static_cast<uint16_t>(v.width()),
                                        static_cast<uint16_t>(v.height()));
        EXPECT_EQ(got.subType, want[i].subType);
        EXPECT_EQ(got.event, want[i].event);
        EXPECT_EQ(got.shift, want[i].shift);
        if (got.subType == 808) {
            EXPECT_EQ(got.button, want[i].button);
            EXPECT_EQ(got.wheel, want[i].wheel);
            EXPECT_EQ(got.x, want[i].x);
            EXPECT_EQ(got.y, want[i].y);
        } else {
            EXPECT_EQ(got.key, want[i].key);
        }
    }

    // Editing ended: the wall editor has the mouse again, the sender nothing.
    v.StopSharerEdit();
    // Cleared after editing has stopped, so what is counted next comes from the two clicks alone.
    // The share itself still plays.
    sent.clear();
    mouse(QEvent::MouseButtonPress, at, screen, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at, screen, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(sent.empty());
}

TEST_F(SharerManager, AShareStartsOnlyForAKnownSharerWithTheReceiversCaption) {
    heartbeat();
    listSharer77();
    viewers::TWindowViewer& v = *rig.viewers()[0];
    // The address and the list are already there, so the missing caption is the one reason left
    // for the refusal.
    EXPECT_FALSE(viewers::isStarted(v.StartPlayScreencaster(u"77", 0, false))) << "the caption is not held";
    receiverCaption = platform::WindowPresence::claim(caption, &presenceTarget);
    ASSERT_TRUE(receiverCaption);
    EXPECT_FALSE(viewers::isStarted(v.StartPlayScreencaster(u"78", 0, false))) << "not listed";
    // Neither refused start reached the receiver.
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(v.StartPlayScreencaster(u"77", 0, false), viewers::PlayResult::Started);
    ASSERT_EQ(sent.size(), 1u);
    const auto start = sharing::RHostShareCommand::read(sent[0].second);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->Head_r.SubType_e16, 801);
    EXPECT_EQ(start->ViewerID_u64, v.ID_u64p());
    EXPECT_EQ(start->ViewerWindow_u64, static_cast<uint64_t>(v.winId()));
    // Stopping the viewer is enough to send the stop for the sharer it was showing.
    v.StopPlay(false);
    ASSERT_EQ(sent.size(), 2u);
    const auto stop = sharing::RHostShareCommand::read(sent[1].second);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->Head_r.SubType_e16, 804);
    EXPECT_EQ(stop->SharerID_u64, 77u);
}

// The sender's wish as it comes through the receiver (811, its id as a u64)
// or from a local peer (802 with a value and the id as text).
Bytes connectWish(uint16_t subType, uint8_t kind, uint64_t sharer, const std::u16string& text = {}) {
    // Kind 0 carries the id as a number and ignores the text; any other kind carries the counted
    // text and ignores the number. The body is built first because the head needs the total size.
    common::ByteWriter body;
    if (kind == 0) {
        body.u64(sharer);
    } else {
        body.u32(9);
        body.u32(0);
        writeCountedString(body, text);
    }
    auto head = makeHead(kMainCommand, subType, kComponentSharingSender, kComponentHost,
                         static_cast<uint32_t>(kMessageHeadSize + body.data().size()));
    // The kind is set on the finished head, before it is turned into bytes.
    head.Head_r.Kind_u8 = kind;
    auto m = head.bytes();
    m.insert(m.end(), body.data().begin(), body.data().end());
    return m;
}

// The sub type is stored low byte first at bytes 10 and 11: 0x21 and 0x03 give 0x0321, which is
// 801.
uint16_t subTypeOf(const Bytes& m) { return static_cast<uint16_t>(m[10] | m[11] << 8); }

TEST_F(SharerManager, TheSendersWishTogglesItsDesktopOnTheActiveViewer) {
    receiverCaption = platform::WindowPresence::claim(caption, &presenceTarget);
    ASSERT_TRUE(receiverCaption);
    heartbeat();
    // Both sharers are listed, since the busy viewer later shows 78 while 77 is wished for.
    ASSERT_TRUE(manager->OnSharerList(fromReceiver(sharerList({{77, false, 0, u"PC-7"}, {78, false, 0, u"PC-8"}}))));
    ViewerCommandDispatch dispatch(*rig.engine, rig.geometry.get(), {});
    viewers::TWindowViewer& v = *rig.viewers()[0];
    rig.face().ActiveViewer(&v, false, -1);

    // An idle active viewer starts at once.
    ASSERT_TRUE(dispatch.dispatch(connectWish(811, 0, 77)));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subTypeOf(sent[0].second), 801);
    EXPECT_EQ(v.PlayContext_prp().Host_pc16, u"77");
    // The viewer that shows it stops, wherever the active one is.
    rig.face().ActiveViewer(rig.viewers()[1], false, -1);
    // The same wish again now means stop. The viewer is found by the sharer it shows, because the
    // active viewer is a different, idle one.
    ASSERT_TRUE(dispatch.dispatch(connectWish(811, 0, 77)));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(subTypeOf(sent[1].second), 804);
    EXPECT_FALSE(v.Playing_b8p());
    EXPECT_FALSE(rig.viewers()[1]->Playing_b8p()) << "nothing else starts";

    // A busy active viewer stops first, and shows the wish a pause later.
    rig.face().ActiveViewer(&v, false, -1);
    ASSERT_TRUE(isStarted(v.StartPlayScreencaster(u"78", 0, false)));
    sent.clear();
    ASSERT_TRUE(dispatch.dispatch(connectWish(802, 1, 0, u"77")));
    // Checked right after the dispatch: only the stop has gone out, so the new start was put off
    // and not sent along with it.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sharing::RHostShareCommand::read(sent[0].second)->SharerID_u64, 78u) << "the old share stopped";
    ASSERT_TRUE(viewers::testing::waitDelivering([&] { return sent.size() == 2; }, 20s));
    const auto start = sharing::RHostShareCommand::read(sent[1].second);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->Head_r.SubType_e16, 801);
    EXPECT_EQ(start->SharerID_u64, 77u);
    EXPECT_EQ(start->ViewerID_u64, v.ID_u64p());

    // No id, or a cut one: nothing.
    sent.clear();
    // The message counts as handled although it has no effect.
    EXPECT_TRUE(dispatch.dispatch(connectWish(802, 1, 0, u"")));
    auto cut = connectWish(802, 1, 0, u"77");
    // Takes the last two bytes off the text and corrects the size at byte 4, so the counted text
    // runs past the end of an otherwise consistent message.
    cut.resize(cut.size() - 2);
    cut[4] = static_cast<uint8_t>(cut.size());
    dispatch.dispatch(cut);
    EXPECT_TRUE(sent.empty());
    // The share that was running is not disturbed by the bad wishes either.
    EXPECT_EQ(v.PlayContext_prp().Host_pc16, u"77");
}

TEST_F(SharerManager, ACaptureInputIsListedAfterTheSharersAndPlaysThroughItsPreview) {
    std::vector<std::string> opened;
    make({}, std::make_unique<TDS_VideoInputManager>(renderer, std::make_unique<OneGrabber>(&opened)));
    listSharer77();
    ASSERT_EQ(manager->Inputs()->List_DesktopInfo_tp().size(), 1u);
    // The id is taken from the input list and then used like a sharer's id for looking up, storing
    // and playing.
    const std::u16string input = manager->Inputs()->List_DesktopInfo_tp()[0].ID_pc16;
    const RDesktopSharer_Info* info = manager->Get_DesktopInfo(input);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Head_r.Developer_u8, kLocalCaptureInputDeveloper);
    EXPECT_TRUE(manager->Store().Find(input)) << "stored at first sight, so its alias sticks";

    panel::TInputerListView list;
    manager->UpdateDesktopListView(list);
    ASSERT_EQ(list.ItemCount_n32p(), 2);
    EXPECT_EQ(list.Get_InputerViewItem(0)->Source_r->ID_s16, u"77");
    EXPECT_EQ(list.Get_InputerViewItem(1)->Source_r->ID_s16, input);
    EXPECT_EQ(list.Get_InputerViewItem(1)->Developer_u8p(), kLocalCaptureInputDeveloper);

    // No receiver is asked: the preview draws into the viewer.
    viewers::TWindowViewer& v = *rig.viewers()[0];
    // Neither a heartbeat nor the caption was given in this test, yet the play starts: a capture
    // input needs no receiver.
    ASSERT_EQ(v.StartPlayScreencaster(input, 0, false), viewers::PlayResult::Started);
    EXPECT_EQ(opened, std::vector<std::string>{"/dev/video0"});
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(v.StartClientEdit()) << "nobody to steer at a capture input";
    v.StopPlay(false);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
