// Wall commands over real UDP to a real command port, posted as 2124 to the
// test's event loop and carried out on a real 4 x 2 wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "host/core/port/command_port_rows.h"
#include "host/core/workstate/operation_steps.h"
#include "host/core/tests/command_port_rig.h"
#include "host/core/tests/wall_summary.h"
#include "host/core/port/viewer_command_dispatch.h"
#include "host/core/port/wall_command.h"
#include "host/core/workstate/work_state_capture.h"
#include "host/viewers/face/command_port_link.h"
#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/face/window_zorder.h"
#include "platform/text.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
constexpr int kMsgWallCommand = 2124;
constexpr uint64_t kLoginId = 0xC0C0C0C0C0C0C0C0ULL;
// Four monitors of 1920 across and two of 1080 down. Pixel and fraction checks below are worked
// out against this rectangle.
const TRect kWall{0, 0, 7680, 2160};

// Appends datagrams to the given list until none has arrived for the quiet time, so each call
// lasts at least that long. The returned value is empty; callers read the list they passed in.
Bytes drainAll(const testsupport::PlainDatagramSocket& s, std::vector<Bytes>& into, std::chrono::milliseconds quiet) {
    while (auto d = s.receive(quiet)) into.push_back(std::move(*d));
    return {};
}

// Collects the fields of a message body. The setters return the object itself so that calls chain,
// and the fields stand on the wire in the order of the calls.
struct Body {
    common::ByteWriter w;
    Body& u64(uint64_t v) { w.u64(v); return *this; }
    Body& i32(int32_t v) { w.i32(v); return *this; }
    Body& f64(double v) { w.f64(v); return *this; }
    Body& rect(const RCoordinateRect& r) { writeCoordinateRect(w, r); return *this; }
    Body& text(std::u16string_view t) { writeCountedString(w, t); return *this; }
    Bytes take() { return w.take(); }
};

// A command as a sender puts it on the wire: consoles carry their login id first.
Bytes command(uint16_t subType, uint16_t sender, Bytes body, uint8_t kind = 0, int16_t v16 = 0) {
    // The login id takes eight bytes, so a console's first real field stands at byte 32 of the
    // message, where other senders have it at byte 24, right after the head.
    if (sender == kComponentTouchConsole || sender == kComponentMultiConsole) {
        common::ByteWriter w;
        w.u64(kLoginId);
        w.bytes(body);
        body = w.take();
    }
    Bytes m = cmdtest::peerMessage(kMainCommand, subType, sender, std::move(body));
    // These head bytes are written by position: the kind at byte 3, the 16-bit value at bytes 18
    // and 19 with the low byte first. A value of -1 becomes FF FF.
    m[3] = kind;
    m[18] = static_cast<uint8_t>(v16 & 0xFF);
    m[19] = static_cast<uint8_t>((v16 >> 8) & 0xFF);
    return m;
}

// Joins a command port, a wall, the undo steps and the dispatcher. A datagram sent by a test
// reaches the port, is posted to the receiver, and the receiver's route hands it to the dispatcher
// while the test turns the event loop. The constructor logs the control server in, so tests can
// send at once.
struct DispatchRig {
    explicit DispatchRig(ViewerConfig config = {}) {
        // The application object has to exist before the receiver and the viewers are built.
        testing::app();
        receiver = std::make_unique<platform::MessageReceiver>("test");
        CommandPortSettings s;
        s.pushAfterRounds = 255;
        port = std::make_unique<cmdtest::Rig>(s, [this](TQFW_Environment& e) {
            // The raw receiver pointer is captured here, so the receiver has to be built before
            // the port and must outlive it.
            e.postToMainWindow = [target = receiver.get()](int m, int64_t w, int64_t l, auto payload) {
                return platform::postMessage(target, m, w, l, std::move(payload));
            };
        });
        EXPECT_TRUE(port->manager->CommandPortActive_b8p());
        EXPECT_TRUE(port->logIn(port->server, kComponentControlServer));
        ViewerLinks links;
        linkPeers(links, *port->manager);
        // The wall is built before the steps exist, so the pointer is looked up at each call and a
        // write-down during construction is skipped.
        links.writeDownUndo = [this] {
            if (steps) steps->WriteDown_LastBackWorkState();
        };
        wall = std::make_unique<testing::WallRig>(testing::gridLayout(4, 2), links, std::move(config));
        // The undo steps know nothing of the wall itself: they capture it, show it again and
        // restack it through these functions, which work on the rig's own engine.
        TOperationStepCtrlManager::Links stepLinks;
        stepLinks.capture = [this] { return captureWallState(*wall->engine, false); };
        stepLinks.show = [this](const RPreviewCaseInfo& r) { showWallState(*wall->engine, r, WallStateShow::Undo); };
        stepLinks.restack = [this] { face().ShowAllViewerByZOrder(); };
        stepLinks.caseCycling = [] { return false; };
        steps = std::make_unique<TOperationStepCtrlManager>(stepLinks);
        dispatch = std::make_unique<ViewerCommandDispatch>(*wall->engine, wall->geometry.get(),
                                                           ViewerCommandDispatch::Links{});
        // As the main form: what a part registered with the port (the
        // information after a login among it) goes to that part.
        receiver->table().route(kMsgWallCommand, [this](platform::MessageEvent& m) {
            // Deliveries that belong to other parts return here and are not counted; otherwise
            // send() could take one of them for its own command.
            if (runPortDelivery(m)) return;
            dispatch->handle(m);
            // Counted after the dispatcher has returned, so a test that sees the count rise also
            // sees the finished effect on the wall.
            ++delivered;
        });
        // The login has its own answers and pushes. Reading them off here leaves the tests with
        // only the datagrams their own commands cause.
        std::vector<Bytes> ignored;
        drainAll(port->server, ignored, 200ms);
    }
    // Sends and waits until the command was carried out (or dropped).
    bool send(const Bytes& m) {
        // True means that the dispatcher got the message, not that it accepted it: a malformed
        // command also raises the count. Commands the port itself drops never get that far and end
        // in false after three seconds.
        const int before = delivered;
        if (!port->send(port->server, m)) return false;
        return testing::waitDelivering([&] { return delivered > before; }, 3s);
    }
    TWindowViewerFace& face() { return wall->face(); }
    const std::vector<TWindowViewer*>& viewers() { return wall->viewers(); }
    // The on-screen rectangles in list order, as plain values, so a copy taken before a command
    // can be compared with the wall after it.
    std::vector<TRect> cells() {
        std::vector<TRect> out;
        for (TWindowViewer* v : viewers()) out.push_back(face().clientBoundsOf(v));
        return out;
    }

    // Members are destroyed from the last to the first: the steps and the dispatcher go before the
    // wall they work on, and the port goes before the receiver it posts to. Keep that order when
    // adding one.
    std::unique_ptr<platform::MessageReceiver> receiver;
    std::unique_ptr<cmdtest::Rig> port;
    std::unique_ptr<testing::WallRig> wall;
    std::unique_ptr<ViewerCommandDispatch> dispatch;
    std::unique_ptr<TOperationStepCtrlManager> steps;
    int delivered = 0;
};

// Later records replace earlier ones, so the result is the newest state pushed. It is empty if no
// such record came, or if the last one could not be read.
std::optional<AllViewerInfo> lastAllViewerInfo(const std::vector<Bytes>& datagrams) {
    std::optional<AllViewerInfo> last;
    for (const auto& d : datagrams) {
        const auto head = RMessageHead_Head::read(d);
        if (head && head->MainType_e8 == kMainQuery && head->SubType_e16 == kSubAllViewerInfo)
            last = readAllViewerInfoMessage(d);
    }
    return last;
}

TEST(ViewerCommands, SplitTwoByTwoGivesFourViewersAndTheirPush) {
    DispatchRig rig;
    ASSERT_EQ(rig.viewers().size(), 8u);
    // Id 0 addresses the whole wall, followed by the rows and the columns. The eight viewers of
    // the start are replaced, not added to.
    ASSERT_TRUE(rig.send(command(504, kComponentControlServer, Body().u64(0).i32(2).i32(2).take())));
    ASSERT_EQ(rig.viewers().size(), 4u);
    std::vector<Bytes> got;
    drainAll(rig.port->server, got, 300ms);
    const auto all = lastAllViewerInfo(got);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->viewers.size(), 4u);
    const TRect quarters[] = {{0, 0, 3840, 1080}, {3840, 0, 7680, 1080}, {0, 1080, 3840, 2160}, {3840, 1080, 7680, 2160}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TRect cell = rig.viewers()[i]->WindowRect_Split_rp();
        // A cell that does not begin at the wall's left edge gives up one pixel there. The second
        // quarter runs from 3841 to 7680 and is 3839 wide, while the first keeps its 3840.
        EXPECT_EQ(cell.Width(), quarters[i].Width() - (cell.Left > 0 ? 1 : 0));
        EXPECT_EQ(all->viewers[i].info.FRect_Split_r, fractionsOf(cell, kWall));
        // Turning the pushed fractions back into pixels must give the very same cell, so a console
        // can rebuild the layout without drifting by a pixel.
        EXPECT_EQ(pixelsRounded(all->viewers[i].info.FRect_Split_r, kWall), cell);
        EXPECT_LE(std::abs(cell.Left - quarters[i].Left), 1);
        EXPECT_LE(std::abs(cell.Top - quarters[i].Top), 1);
        EXPECT_EQ(cell.Right, quarters[i].Right);
        EXPECT_EQ(cell.Bottom, quarters[i].Bottom);
    }
}

class FromEverySender : public ::testing::TestWithParam<uint16_t> {};

// Two of the four senders put a login id before the body. If the dispatcher did not step over it,
// it would take the login id for the viewer id and miss the target.
TEST_P(FromEverySender, AddressesTheSameViewer) {
    DispatchRig rig;
    TWindowViewer* target = rig.viewers()[5];
    const uint64_t id = target->ID_u64p();
    const TRect wallRect{100, 200, 900, 800};
    ASSERT_TRUE(rig.send(command(540, GetParam(), Body().u64(id).i32(100).i32(200).i32(900).i32(800).take())));
    EXPECT_EQ(rig.face().clientBoundsOf(target), wallRect);
    ASSERT_TRUE(rig.send(command(507, GetParam(), Body().u64(id).take())));
    EXPECT_EQ(rig.viewers().size(), 7u);
    // The lookup by id must fail too: the viewer has left the index as well as the list.
    EXPECT_FALSE(rig.face().GetWindowViewerByID(id));
    EXPECT_EQ(rig.dispatch->stats().Malformed, 0u);
}
INSTANTIATE_TEST_SUITE_P(Senders, FromEverySender,
                         ::testing::Values(kComponentControlServer, kComponentSubController, kComponentTouchConsole,
                                           kComponentMultiConsole));

// When freeing, 0 and all ones both mean every viewer. That differs from the split command, where
// all ones announces a band.
class FreeAll : public ::testing::TestWithParam<uint64_t> {};

TEST_P(FreeAll, FreesEveryViewer) {
    DispatchRig rig;
    ASSERT_TRUE(rig.send(command(507, kComponentControlServer, Body().u64(GetParam()).take())));
    EXPECT_TRUE(rig.viewers().empty());
}
INSTANTIATE_TEST_SUITE_P(Ids, FreeAll, ::testing::Values(0ULL, ~0ULL));

// The two numbers are fractions of the wall for the new top left corner: 0.25 of 7680 is 1920 and
// 0.5 of 2160 is 1080. The size stays, and the viewer becomes a floating one.
TEST(ViewerCommands, MoveTakesFractionsOfTheWall) {
    DispatchRig rig;
    TWindowViewer* v = rig.viewers()[0];
    const TRect before = v->BoundsRect();
    ASSERT_TRUE(rig.send(command(509, kComponentTouchConsole, Body().u64(v->ID_u64p()).f64(0.25).f64(0.5).take())));
    EXPECT_EQ(v->BoundsRect(), (TRect{1920, 1080, 1920 + before.Width(), 1080 + before.Height()}));
    EXPECT_TRUE(v->Floating_b8p());
}

TEST(ViewerCommands, ZOrderStepsOneViewer) {
    DispatchRig rig;
    TWindowViewer* v = rig.viewers()[0];
    // The 16-bit value in the head carries the direction. With 0 the viewer ends with no sibling
    // above it.
    ASSERT_TRUE(rig.send(command(546, kComponentControlServer, Body().u64(v->ID_u64p()).take(), 0, 0)));
    EXPECT_EQ(siblingAbove(v), nullptr);
    ASSERT_TRUE(rig.send(command(546, kComponentControlServer, Body().u64(v->ID_u64p()).take(), 0, -1)));
    // Either sign of having reached the bottom is enough: no sibling below, or a z-order of 0.
    EXPECT_EQ(siblingBelow(v) == nullptr || GetWindowZOrder(v) == 0, true);
}

TEST(ViewerCommands, DoubleClicksCycleFullMonitorFullWallAndBackInPlace) {
    ViewerConfig config;
    config.jointMonitor = [] { return true; };
    DispatchRig rig(config);
    // Four rows by eight columns make cells of about 960 x 540, smaller than a monitor. Viewer 9
    // lies in the second row and second column, so its split, monitor and wall rectangles all
    // differ and each state can be told apart.
    ASSERT_TRUE(rig.send(command(504, kComponentControlServer, Body().u64(0).i32(4).i32(8).take())));
    TWindowViewer* v = rig.viewers()[9];
    const uint64_t id = v->ID_u64p();
    // Full wall raises the viewer to the top, so its place in the stack is noted first and must be
    // restored with the split state.
    const int32_t zBefore = GetWindowZOrder(v);
    const TRect split = v->BoundsRect();
    // The same bytes are sent three times. The message names no target state; the next one follows
    // from the state the viewer is in.
    const Bytes dbl = command(503, kComponentControlServer, Body().u64(id).take());
    ASSERT_TRUE(rig.send(dbl));
    EXPECT_EQ(v->ViewerState_n32p(), kStateFullMonitor);
    EXPECT_EQ(v->BoundsRect(), v->WindowRect_Monitor_rp());
    ASSERT_TRUE(rig.send(dbl));
    EXPECT_EQ(v->ViewerState_n32p(), kStateFullWall);
    // Full wall leaves one pixel free on each side of the 7680 x 2160 wall.
    EXPECT_EQ(v->BoundsRect(), (TRect{1, 1, 7679, 2159}));
    EXPECT_EQ(siblingAbove(v), nullptr);
    ASSERT_TRUE(rig.send(dbl));
    EXPECT_EQ(v->ViewerState_n32p(), kStateSplit);
    EXPECT_EQ(v->BoundsRect(), split);
    EXPECT_EQ(GetWindowZOrder(v), zBefore);
}

TEST(ViewerCommands, ABandOverTwoCellsJoinsThemAndABandInOneSplitsIt) {
    DispatchRig rig;
    // From the middle of the first monitor to the middle of the last of the
    // top row: the band grows to the whole row, which becomes one viewer.
    const RCoordinateRect join{0.125, 0.25, 0.875, 0.35};
    ASSERT_TRUE(rig.send(command(504, kComponentControlServer, Body().u64(~0ULL).i32(1).i32(1).rect(join).take())));
    // The four viewers of the top row become one and the four of the bottom row stay: 8 - 4 + 1.
    ASSERT_EQ(rig.viewers().size(), 5u);
    const TRect joined = rig.viewers()[0]->WindowRect_Split_rp();
    EXPECT_EQ(joined.Left, 0);
    // The joined cell may reach a pixel past the wall's edge, so only the lower bound is fixed.
    EXPECT_GE(joined.Right, 7680);
    EXPECT_EQ(joined.Bottom, 1080);
    // Inside the last monitor: that one becomes a 2 x 2 grid.
    const RCoordinateRect inOne{0.80, 0.6, 0.9, 0.9};
    ASSERT_TRUE(rig.send(command(504, kComponentControlServer, Body().u64(~0ULL).i32(2).i32(2).rect(inOne).take())));
    // One viewer is replaced by four: 5 - 1 + 4. The band runs from 6144 to 6912 across and from
    // 1296 to 1944 down, inside the last monitor.
    EXPECT_EQ(rig.viewers().size(), 8u);
}

TEST(ViewerCommands, ActivateAndSwapAddressViewersById) {
    DispatchRig rig;
    TWindowViewer* a = rig.viewers()[0];
    TWindowViewer* b = rig.viewers()[7];
    // Both cells are copied before the swap, since afterwards the viewers report the exchanged
    // ones.
    const TRect ca = a->WindowRect_Split_rp(), cb = b->WindowRect_Split_rp();
    ASSERT_TRUE(rig.send(command(501, kComponentControlServer, Body().u64(b->ID_u64p()).take())));
    EXPECT_EQ(rig.face().ActivingViewer_tp(), b);
    ASSERT_TRUE(rig.send(command(527, kComponentControlServer, Body().u64(a->ID_u64p()).u64(b->ID_u64p()).take())));
    EXPECT_EQ(a->WindowRect_Split_rp(), cb);
    EXPECT_EQ(b->WindowRect_Split_rp(), ca);
    // The viewers change places in the list as well as on the wall, so the list order keeps
    // following the cells. The objects and their ids stay the same.
    EXPECT_EQ(rig.viewers()[0], b);
    EXPECT_EQ(rig.viewers()[7], a);
}

// The active-viewer notices (501) among datagrams, as (index, id).
std::vector<std::pair<int32_t, uint64_t>> noticesIn(const std::vector<Bytes>& datagrams) {
    std::vector<std::pair<int32_t, uint64_t>> out;
    for (const auto& d : datagrams) {
        const auto head = RMessageHead_Head::read(d);
        if (!head || head->MainType_e8 != kMainCommand || head->SubType_e16 != kSubActiveViewer) continue;
        EXPECT_EQ(d.size(), kActiveViewerNoticeSize);
        EXPECT_EQ(head->Head_r.Size_u32, kActiveViewerNoticeSize);
        EXPECT_EQ(head->Sender_e16, kComponentHost);
        // The size check above only reports and goes on, so a short datagram has to be skipped
        // here before its body is read.
        if (d.size() < kActiveViewerNoticeSize) continue;
        common::ByteReader r(std::span<const uint8_t>(d).subspan(kMessageHeadSize));
        // The index is read in a statement of its own, because the order in which function
        // arguments are evaluated is not fixed and the two reads must follow the wire.
        const int32_t index = r.i32();
        out.emplace_back(index, r.u64());
    }
    return out;
}

// One console edit of a 4 x 2 wall: the message (ids taken from the wall),
// the undo steps it must leave and whether the active viewer is announced.
struct Edit {
    const char* name;
    // A function and not ready bytes, because viewer ids exist only once the test has built its
    // wall. The rows' lambdas capture nothing, so they convert to a plain function pointer.
    Bytes (*message)(const std::vector<TWindowViewer*>& wall);
    size_t undoSteps;
    // Only true is checked; a row with false does not claim that no notice is sent.
    bool notice;
};
class EveryEdit : public ::testing::TestWithParam<Edit> {};

TEST_P(EveryEdit, LeavesOneUndoStepAndTheNoticeItAsksFor) {
    DispatchRig rig;
    const Edit& edit = GetParam();
    // Cells as a split lays them (the first per-monitor viewers may reach one
    // pixel past the wall, which laying a kept wall clamps).
    rig.face().Do_SplitWindow(true, 2, 4);
    // The split just made leaves a step of its own, so the edit is measured against a count of 1.
    ASSERT_EQ(rig.steps->count(), 1u);
    std::vector<Bytes> ignored;
    drainAll(rig.port->server, ignored, 100ms);
    // Taken after the split and right before the command, since this is the wall that one step
    // back has to bring back.
    const auto before = testing::wallOf(rig.face());
    ASSERT_TRUE(rig.send(edit.message(rig.viewers())));
    // Each row counts as handled, those that change nothing too: an unknown viewer or 17 rows is a
    // well-formed command without effect, not a malformed one.
    EXPECT_EQ(rig.dispatch->stats().Handled, 1u);
    EXPECT_EQ(rig.steps->count(), 1 + edit.undoSteps);
    std::vector<Bytes> got;
    drainAll(rig.port->server, got, 300ms);
    const auto notices = noticesIn(got);
    if (edit.notice) {
        ASSERT_FALSE(notices.empty()) << "no 501 to the control server";
        const TWindowViewer* active = rig.face().ActivingViewer_tp();
        const auto expected = active ? std::pair{active->Index_n32p(), active->ID_u64p()} : std::pair{-1, uint64_t{0}};
        // A command may announce more than one activation on its way, so the last notice is what
        // counts. With no active viewer it carries index -1 and id 0.
        EXPECT_EQ(notices.back(), expected);
    }
    // Without a step of its own there is nothing to take back; stepping back here would undo the
    // split made by the setup.
    if (edit.undoSteps == 0) return;
    rig.steps->Stepback();
    EXPECT_EQ(testing::wallOf(rig.face()), before) << "the step goes back to the wall before the edit";
}

// Rows with 0 steps are edits that find nothing to do: an id no viewer has, more than 16 rows or
// columns, or a swap of a viewer with itself. They must not leave an empty step, or a user would
// step back and see no change.
INSTANTIATE_TEST_SUITE_P(
    Commands, EveryEdit,
    ::testing::Values(
        Edit{"SplitOneViewer", [](const auto& w) { return command(504, kComponentControlServer, Body().u64(w[0]->ID_u64p()).i32(2).i32(2).take()); }, 1, false},
        Edit{"SplitABand", [](const auto&) { return command(504, kComponentControlServer, Body().u64(~0ULL).i32(1).i32(1).rect({0, 0, 0.5, 1}).take()); }, 1, false},
        Edit{"SplitTheWall", [](const auto&) { return command(504, kComponentControlServer, Body().u64(0).i32(2).i32(2).take()); }, 1, false},
        Edit{"SplitAnUnknownViewer", [](const auto&) { return command(504, kComponentControlServer, Body().u64(12345).i32(2).i32(2).take()); }, 0, false},
        Edit{"SplitOneViewerInto17Rows", [](const auto& w) { return command(504, kComponentControlServer, Body().u64(w[0]->ID_u64p()).i32(17).i32(1).take()); }, 0, false},
        Edit{"SplitABandInto17Columns", [](const auto&) { return command(504, kComponentControlServer, Body().u64(~0ULL).i32(1).i32(17).rect({0, 0, 0.5, 1}).take()); }, 0, false},
        Edit{"ManualViewer", [](const auto&) { return command(505, kComponentControlServer, Body().rect({0.25, 0.25, 0.75, 0.75}).take()); }, 1, true},
        Edit{"ManualViewerOfAConsole", [](const auto&) { return command(505, kComponentTouchConsole, Body().rect({0.25, 0.25, 0.75, 0.75}).take()); }, 1, true},
        Edit{"ViewerInViewer", [](const auto& w) { return command(506, kComponentControlServer, Body().u64(w[2]->ID_u64p()).rect({0.1, 0.1, 0.5, 0.5}).take()); }, 1, false},
        Edit{"FreeOne", [](const auto& w) { return command(507, kComponentMultiConsole, Body().u64(w[3]->ID_u64p()).take()); }, 1, false},
        Edit{"FreeAll", [](const auto&) { return command(507, kComponentControlServer, Body().u64(0).take()); }, 1, true},
        Edit{"FreeAnUnknownViewer", [](const auto&) { return command(507, kComponentControlServer, Body().u64(12345).take()); }, 0, false},
        Edit{"FreeInRect", [](const auto&) { return command(508, kComponentControlServer, Body().rect({0, 0, 0.5, 0.5}).take()); }, 1, false},
        Edit{"Move", [](const auto& w) { return command(509, kComponentControlServer, Body().u64(w[1]->ID_u64p()).f64(0.1).f64(0.2).take()); }, 1, true},
        Edit{"MoveAnUnknownViewer", [](const auto&) { return command(509, kComponentControlServer, Body().u64(12345).f64(0.1).f64(0.2).take()); }, 0, false},
        Edit{"Resize", [](const auto& w) { return command(510, kComponentControlServer, Body().u64(w[6]->ID_u64p()).rect({0.5, 0.5, 0.9, 0.9}).take()); }, 1, true},
        Edit{"Swap", [](const auto& w) { return command(527, kComponentControlServer, Body().u64(w[0]->ID_u64p()).u64(w[7]->ID_u64p()).take()); }, 1, false},
        Edit{"SwapAViewerWithItself", [](const auto& w) { return command(527, kComponentControlServer, Body().u64(w[0]->ID_u64p()).u64(w[0]->ID_u64p()).take()); }, 0, false},
        Edit{"MoveToRect", [](const auto& w) { return command(540, kComponentControlServer, Body().u64(w[4]->ID_u64p()).i32(100).i32(200).i32(900).i32(800).take()); }, 1, false}),
    testsupport::RowName{});

// Whatever activates a viewer tells the consoles, and the viewer set a console
// asks for next (473) marks it, though no push has followed.
TEST(ActiveViewer, EveryActivationIsAnnouncedAndQuery473NamesIt) {
    DispatchRig rig;
    // The sub-controller is logged in as a second listener, so the test can see who is told about
    // an activation and who is left out.
    ASSERT_TRUE(rig.port->logIn(rig.port->subController, kComponentSubController));
    rig.port->manager->SetAllViewerInfo([&](uint16_t requester) { return allViewerInfoAnswer(rig.face(), requester); });
    auto ask473 = [&]() -> std::optional<AllViewerInfo> {
        std::vector<Bytes> ignored;
        // Reads off what is still waiting; an earlier push has the same form as the answer and
        // would be taken for it.
        drainAll(rig.port->server, ignored, 50ms);
        auto q = cmdtest::peerMessage(kMainQuery, 473, kComponentControlServer, {});
        if (!rig.port->send(rig.port->server, q)) return std::nullopt;
        std::optional<AllViewerInfo> all;
        // The answer comes from the main thread: keep it turning meanwhile.
        testing::waitDelivering([&] {
            while (auto d = rig.port->server.receive(10ms))
                if (auto a = readAllViewerInfoMessage(*d)) all = std::move(a);
            return all.has_value();
        }, 3s);
        return all;
    };
    // Returns a list and not one id, so a record that marks two viewers as active fails the
    // comparison.
    auto activeIn = [](const AllViewerInfo& all) {
        std::vector<uint64_t> out;
        for (const auto& e : all.viewers)
            if (e.info.Active_b8) out.push_back(e.info.ID_u64);
        return out;
    };
    struct Cause {
        const char* name;
        std::function<void()> activate;
        // Null where the cause must leave no viewer active.
        TWindowViewer* expected;
        bool toSubController;
    };
    // Taken once for the whole table; no cause frees or rebuilds a viewer, so the pointers hold to
    // the end.
    TWindowViewer* const v5 = rig.viewers()[5];
    TWindowViewer* const v2 = rig.viewers()[2];
    // The order of the rows matters. Each one starts from what the row before it left and changes
    // the active viewer: 5, 2, 5, none, 2, none. That is why exactly one notice per row can be
    // expected; a repeated target would test something else.
    const Cause causes[] = {
        // The sub-controller's own 501 (controller kind 0) is not echoed to it.
        {"SubControllersCommand", [&] { ASSERT_TRUE(rig.send(command(501, kComponentSubController, Body().u64(v5->ID_u64p()).take()))); }, v5, false},
        {"ConsoleCommand", [&] { ASSERT_TRUE(rig.send(command(501, kComponentTouchConsole, Body().u64(v2->ID_u64p()).take(), 1))); }, v2, true},
        {"WallMouse", [&] { rig.face().ActiveViewer(v5, true, -1); }, v5, true},
        {"NoViewer", [&] { ASSERT_TRUE(rig.send(command(501, kComponentControlServer, Body().u64(0).take(), 1))); }, nullptr, true},
        {"ViewerAgain", [&] { rig.face().ActiveViewer(v2, true, -1); }, v2, true},
        // An id no viewer has leaves none active, and the mirrors are told so.
        {"UnknownViewer", [&] { ASSERT_TRUE(rig.send(command(501, kComponentControlServer, Body().u64(0x123456789).take(), 1))); }, nullptr, true},
    };
    for (const Cause& c : causes) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> ignored;
        // Both sockets are emptied before the cause runs, so the notices counted below belong to
        // this row alone.
        drainAll(rig.port->subController, ignored, 50ms);
        drainAll(rig.port->server, ignored, 50ms);
        c.activate();
        const auto expected = c.expected ? std::pair{c.expected->Index_n32p(), c.expected->ID_u64p()}
                                         : std::pair{-1, uint64_t{0}};
        std::vector<Bytes> toServer, toSub;
        drainAll(rig.port->server, toServer, 200ms);
        drainAll(rig.port->subController, toSub, 100ms);
        // The whole list is compared, so a second notice fails as much as a missing or wrong one.
        EXPECT_EQ(noticesIn(toServer), (std::vector{expected}));
        EXPECT_EQ(noticesIn(toSub).size(), c.toSubController ? 1u : 0u);
        const auto all = ask473();
        ASSERT_TRUE(all);
        EXPECT_EQ(activeIn(*all), c.expected ? std::vector<uint64_t>{c.expected->ID_u64p()} : std::vector<uint64_t>{});
    }
    EXPECT_EQ(rig.face().staleViewerInfoAnswers(), 0u);
}

struct Truncation {
    const char* name;
    Bytes message;
};

// Shortens a message and writes the new length into its size field, low byte first. The port then
// finds the size correct and passes the message on, which leaves the missing fields for the
// dispatcher to notice. Only the two low bytes are written, enough for these short messages.
Bytes cut(Bytes m, size_t size) {
    m.resize(size);
    m[4] = static_cast<uint8_t>(size);
    m[5] = static_cast<uint8_t>(size >> 8);
    return m;
}

class Truncated : public ::testing::TestWithParam<Truncation> {};

TEST_P(Truncated, ChangesNothing) {
    DispatchRig rig;
    const auto before = rig.cells();
    const uint64_t first = rig.viewers()[0]->ID_u64p();
    // The row's message is constant and shared, so the viewer id is patched into a copy.
    Bytes m = GetParam().message;
    // Viewer ids are the wall's own: patch the first viewer's id in where a row names one.
    if (m.size() >= 32 && m[24] == 0xAA) for (int i = 0; i < 8; ++i) m[24 + i] = static_cast<uint8_t>(first >> (8 * i));
    // The send succeeds although the command is refused, because the dispatcher did receive it.
    ASSERT_TRUE(rig.send(m));
    EXPECT_EQ(rig.cells(), before);
    EXPECT_EQ(rig.dispatch->stats().Malformed, 1u);
    EXPECT_EQ(rig.dispatch->stats().Handled, 0u);
}

const uint64_t kPatched = 0xAAAAAAAAAAAAAAAAULL;

// The lengths count from a head of 24 bytes. A whole-wall split is 24 + 8 + 4 + 4 = 40 bytes, so
// 36 loses the columns. A move is 48 bytes, and 44 keeps only half of Y. A console's free command
// is 40 bytes with its login id: 36 cuts the viewer id in half, 28 the login id.
INSTANTIATE_TEST_SUITE_P(
    Rows, Truncated,
    ::testing::Values(
        Truncation{"SplitWithoutColumns", cut(command(504, kComponentControlServer, Body().u64(0).i32(2).i32(2).take()), 36)},
        Truncation{"BandWithoutBottom", cut(command(504, kComponentControlServer,
                                                    Body().u64(~0ULL).i32(1).i32(1).rect({0, 0, 1, 1}).take()), 64)},
        Truncation{"FreeWithHalfAnId", cut(command(507, kComponentControlServer, Body().u64(0).take()), 28)},
        Truncation{"ConsoleFreeWithoutItsId", cut(command(507, kComponentTouchConsole, Body().u64(0).take()), 36)},
        Truncation{"ConsoleWithoutItsLoginId", cut(command(507, kComponentMultiConsole, Body().u64(0).take()), 28)},
        Truncation{"MoveWithoutY", cut(command(509, kComponentControlServer, Body().u64(kPatched).f64(0.5).f64(0.5).take()), 44)},
        Truncation{"MoveToRectWithoutBottom", cut(command(540, kComponentControlServer,
                                                          Body().u64(kPatched).i32(0).i32(0).i32(10).i32(10).take()), 44)},
        Truncation{"ManualViewerCut", cut(command(505, kComponentControlServer, Body().rect({0, 0, 0.5, 0.5}).take()), 50)},
        Truncation{"PlayFileLongerThanTheMessage",
                   cut(command(519, kComponentControlServer, Body().u64(kPatched).text(u"/no/such/file.mp4").take()), 40)},
        Truncation{"BackgroundPictureCut", cut(command(537, kComponentControlServer, Body().text(u"/x.png").take()), 30)}),
    testsupport::RowName{});

// What a refused command must leave as it was: every viewer's id, place and content.
struct ViewerPlace {
    uint64_t id;
    // Where the viewer stands now and the cell it belongs to. They can differ, for instance while
    // a viewer fills a monitor, so both are compared.
    TRect bounds, split;
    uint8_t kind;
    bool playing;
    bool operator==(const ViewerPlace&) const = default;
};

// GoogleTest finds this by its name and prints the viewer in failure messages. The kind is cast to
// int because a uint8_t would be written as a character, and the number base is set back because
// it stays in force on the stream.
void PrintTo(const ViewerPlace& p, std::ostream* os) {
    *os << std::hex << p.id << std::dec << " bounds " << p.bounds.Left << "," << p.bounds.Top << ","
        << p.bounds.Right << "," << p.bounds.Bottom << " kind " << int(p.kind) << (p.playing ? " playing" : "");
}

// Copies values and keeps no pointers, so the snapshot remains usable after a command has freed
// viewers.
std::vector<ViewerPlace> wallNow(DispatchRig& rig) {
    std::vector<ViewerPlace> out;
    for (TWindowViewer* v : rig.viewers())
        out.push_back({v->ID_u64p(), rig.face().clientBoundsOf(v), v->WindowRect_Split_rp(),
                       v->PlayContext_prp().Head_r.PlayKind_r.MainKind_u8, v->Playing_b8p()});
    return out;
}

// The first viewer's id goes where a row names kPatched (after the head, or after a console's login id).
Bytes withFirstViewer(DispatchRig& rig, Bytes m) {
    const uint64_t first = rig.viewers()[0]->ID_u64p();
    // Tries both places where a viewer id can begin. All eight bytes must match, so a console's
    // login id at byte 24 is left alone, and a message without the mark comes back unchanged.
    for (size_t at : {size_t{24}, size_t{32}})
        if (m.size() >= at + 8 && std::all_of(m.begin() + at, m.begin() + at + 8, [](uint8_t b) { return b == 0xAA; }))
            for (int i = 0; i < 8; ++i) m[at + i] = static_cast<uint8_t>(first >> (8 * i));
    return m;
}

// The host still carries out the next command: the last viewer (none on an
// emptied wall) becomes the active one.
void expectTheHostAnswers(DispatchRig& rig) {
    // Counts from the present number, since the test may already have had a command handled.
    const uint64_t handled = rig.dispatch->stats().Handled;
    // An empty wall has no last viewer. The command then carries id 0, which leaves none active
    // and matches the null expected below.
    TWindowViewer* last = rig.viewers().empty() ? nullptr : rig.viewers().back();
    ASSERT_TRUE(rig.send(command(501, kComponentControlServer, Body().u64(last ? last->ID_u64p() : 0).take())));
    EXPECT_EQ(rig.dispatch->stats().Handled, handled + 1);
    EXPECT_EQ(rig.face().ActivingViewer_tp(), last);
}

// The extreme edges of a rectangle in pixels. The width from the lowest to the highest value does
// not fit into 32 bits, so a check that subtracts first would overflow.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Shorthand for table rows sent by the control server. The kind stays 0; the last argument is the
// 16-bit value in the head.
Bytes fromServer(uint16_t subType, Body body, int16_t v16 = 0) {
    return command(subType, kComponentControlServer, body.take(), 0, v16);
}

struct Reach {
    const char* name;
    Bytes message;
    // True for rows that lie exactly on the limit, which still belongs to the reach.
    bool accepted;
};

class OutOfReach : public ::testing::TestWithParam<Reach> {};

TEST_P(OutOfReach, IsRefusedWholeAndTheEdgeOfReachIsCarriedOut) {
    DispatchRig rig;
    const auto before = wallNow(rig);
    // The work area rows aim at the background and not at a viewer, so its geometry is noted as
    // well.
    const QRect backgroundBefore = rig.wall->background().geometry();
    ASSERT_TRUE(rig.send(withFirstViewer(rig, GetParam().message)));
    // An accepted row is only checked for being carried out once; where the viewer ends up is not
    // part of this test.
    if (GetParam().accepted) {
        EXPECT_EQ(rig.dispatch->stats().Malformed, 0u);
        EXPECT_EQ(rig.dispatch->stats().Handled, 1u);
    } else {
        EXPECT_EQ(wallNow(rig), before);
        EXPECT_EQ(rig.wall->background().geometry(), backgroundBefore);
        // Viewers to be freed wait in a queue, so a refused command must not even have queued one
        // that would vanish later.
        EXPECT_EQ(rig.face().queuedForFreeing(), 0u);
        EXPECT_EQ(rig.dispatch->stats().Malformed, 1u);
        EXPECT_EQ(rig.dispatch->stats().Handled, 0u);
    }
    // Runs for refused and accepted rows alike: after either, the host must still handle an
    // ordinary command.
    expectTheHostAnswers(rig);
}

// NaN makes every ordering comparison false, so a check that only asks whether a value is too
// small or too large would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The wall of the rig is 7680 x 2160; reach is one wall beyond each edge.
const RCoordinateRect kTrillionBand{-1e12, 0, 1e12, 0.5};
// In pixels this is -7680 to 15360 across and -2160 to 4320 down. These edges themselves are
// accepted.
const RCoordinateRect kEdgesOfReach{-1, -1, 2, 2};
// The nearest double below -1, and under it the nearest above 2. Being refused at these values
// shows that the limits are exact and have no tolerance.
const double kBelowReach = std::nextafter(-1.0, -2.0);
const double kAboveReach = std::nextafter(2.0, 3.0);

// Commands 505, 504, 506, 508, 509 and 510 carry fractions, 540 and 545 whole pixels. One pixel
// past the limit is therefore -7681 or 15361 across and -2161 or 4321 down. Each command also has
// a row on the limit itself, so a check that is too strict fails as well as one that is too loose.
INSTANTIATE_TEST_SUITE_P(
    Rows, OutOfReach,
    ::testing::Values(
        Reach{"ManualViewerAcrossATrillion", fromServer(505, Body().rect(kTrillionBand)), false},
        Reach{"ConsoleManualViewerAcrossATrillion", command(505, kComponentMultiConsole, Body().rect(kTrillionBand).take()), false},
        Reach{"ManualViewerJustLeftOfReach", fromServer(505, Body().rect({kBelowReach, 0, 0.5, 0.5})), false},
        Reach{"ManualViewerJustRightOfReach", fromServer(505, Body().rect({0, 0, kAboveReach, 0.5})), false},
        Reach{"ManualViewerTo1e300", fromServer(505, Body().rect({0, 0, 1e300, 1})), false},
        Reach{"ManualViewerNaN", fromServer(505, Body().rect({kNaN, 0, 0.5, 0.5})), false},
        Reach{"ManualViewerAtTheEdgesOfReach", fromServer(505, Body().rect(kEdgesOfReach)), true},
        Reach{"BandAcrossATrillion", fromServer(504, Body().u64(~0ULL).i32(1).i32(1).rect(kTrillionBand)), false},
        Reach{"BandJustBelowReach", fromServer(504, Body().u64(~0ULL).i32(1).i32(1).rect({0, 0, 0.5, kAboveReach})), false},
        Reach{"BandAtTheEdgesOfReach", fromServer(504, Body().u64(~0ULL).i32(1).i32(1).rect(kEdgesOfReach)), true},
        Reach{"ViewerInViewerAcrossATrillion", fromServer(506, Body().u64(kPatched).rect(kTrillionBand)), false},
        Reach{"ViewerInViewerJustAboveReach", fromServer(506, Body().u64(kPatched).rect({0, kBelowReach, 1, 1})), false},
        Reach{"ViewerInViewerAtTheEdgesOfReach", fromServer(506, Body().u64(kPatched).rect(kEdgesOfReach)), true},
        Reach{"FreeInRectAcrossATrillion", fromServer(508, Body().rect(kTrillionBand)), false},
        Reach{"FreeInRectAtTheEdgesOfReach", fromServer(508, Body().rect(kEdgesOfReach)), true},
        Reach{"MoveToX1e15", fromServer(509, Body().u64(kPatched).f64(1e15).f64(0)), false},
        Reach{"MoveToYMinus1e12", fromServer(509, Body().u64(kPatched).f64(0).f64(-1e12)), false},
        Reach{"MoveJustRightOfReach", fromServer(509, Body().u64(kPatched).f64(kAboveReach).f64(0)), false},
        Reach{"MoveJustAboveReach", fromServer(509, Body().u64(kPatched).f64(0).f64(kBelowReach)), false},
        Reach{"MoveToTheEdgeOfReach", fromServer(509, Body().u64(kPatched).f64(2).f64(-1)), true},
        Reach{"ResizeToPlusMinus1e300", fromServer(510, Body().u64(kPatched).rect({-1e300, -1e300, 1e300, 1e300})), false},
        Reach{"ResizeJustBeyondReach", fromServer(510, Body().u64(kPatched).rect({0, 0, 1, kAboveReach})), false},
        Reach{"ResizeToTheEdgesOfReach", fromServer(510, Body().u64(kPatched).rect(kEdgesOfReach)), true},
        Reach{"MoveToRectOverTheI32Range", fromServer(540, Body().u64(kPatched).i32(kMin).i32(kMin).i32(kMax).i32(kMax)), false},
        // Each edge on its own one pixel beyond reach, the others within it.
        Reach{"MoveToRectJustLeftOfReach", fromServer(540, Body().u64(kPatched).i32(-7681).i32(0).i32(100).i32(100)), false},
        Reach{"MoveToRectJustAboveReach", fromServer(540, Body().u64(kPatched).i32(0).i32(-2161).i32(100).i32(100)), false},
        Reach{"MoveToRectJustRightOfReach", fromServer(540, Body().u64(kPatched).i32(0).i32(0).i32(15361).i32(100)), false},
        Reach{"MoveToRectJustBelowReach", fromServer(540, Body().u64(kPatched).i32(0).i32(0).i32(100).i32(4321)), false},
        Reach{"MoveToRectAtTheEdgesOfReach", fromServer(540, Body().u64(kPatched).i32(-7680).i32(-2160).i32(15360).i32(4320)), true},
        Reach{"WorkAreaOverTheI32Range", fromServer(545, Body().i32(kMin).i32(kMin).i32(kMax).i32(kMax), 1), false},
        Reach{"WorkAreaJustLeftOfReach", fromServer(545, Body().i32(-7681).i32(0).i32(7680).i32(2160), 1), false},
        Reach{"WorkAreaJustAboveReach", fromServer(545, Body().i32(0).i32(-2161).i32(7680).i32(2160), 1), false},
        Reach{"WorkAreaJustRightOfReach", fromServer(545, Body().i32(0).i32(0).i32(15361).i32(2160), 1), false},
        Reach{"WorkAreaJustBelowReach", fromServer(545, Body().i32(0).i32(0).i32(7680).i32(4321), 1), false},
        Reach{"WorkAreaAtTheEdgesOfReach", fromServer(545, Body().i32(-7680).i32(-2160).i32(15360).i32(4320), 1), true}),
    testsupport::RowName{});

// Content that claims to have started and does nothing, so a viewer counts as playing without a
// picture being decoded.
struct StillPicture : ViewerContent {
    bool start(TWindowViewer&, const ContentRequest&) override { return true; }
    void stop() override {}
};

struct SplitCounts {
    const char* name;
    // Chooses which of the three kinds of split the row sends.
    uint64_t id;  // 0 the whole wall, all ones a band over the first monitor, kPatched the first viewer
    int32_t rows, columns;
    int32_t maxSplitCount;  // MSC; 0 no limit
    size_t viewersAfter;    // 0: refused, the wall stays as it was
};

class SplitRefused : public ::testing::TestWithParam<SplitCounts> {};

TEST_P(SplitRefused, BeforeAnythingIsFreed) {
    const SplitCounts& row = GetParam();
    ViewerConfig config;
    // The limit is copied into the function, which the configuration keeps and may call at any
    // later time.
    config.maxSplitCount = [msc = row.maxSplitCount] { return msc; };
    DispatchRig rig(config);
    // Has to be registered before the picture is shown, since the viewer gets its content from
    // this maker.
    rig.face().contentMakers().add(1, [](TWindowViewer&) { return std::make_unique<StillPicture>(); });
    const auto picture = rig.wall->dir.path() / "still.png";
    // One letter is enough: the file has to exist, but the content above never reads it.
    std::ofstream(picture) << "x";
    ASSERT_EQ(rig.viewers()[0]->ShowPicture(platform::toUtf16(picture.string()), false), PlayResult::Started);
    // Taken while the first viewer plays. A split that freed the viewers and only then gave up
    // would lose the picture and differ from this snapshot, even with the cells laid again.
    const auto before = wallNow(rig);
    Body body;
    body.u64(row.id).i32(row.rows).i32(row.columns);
    // Only the band form has a rectangle after the counts. This one covers 384 to 1536 across and
    // 216 to 864 down, so it touches the first monitor alone and replaces one viewer.
    if (row.id == ~0ULL) body.rect({0.05, 0.1, 0.2, 0.4});
    ASSERT_TRUE(rig.send(withFirstViewer(rig, fromServer(504, std::move(body)))));
    if (row.viewersAfter == 0) {
        EXPECT_EQ(wallNow(rig), before);
        // Refusing has to come before any freeing, so nothing may be waiting in the queue.
        EXPECT_EQ(rig.face().queuedForFreeing(), 0u);
    } else {
        EXPECT_EQ(rig.viewers().size(), row.viewersAfter);
    }
    expectTheHostAnswers(rig);
}

// Worked limits: 3 x 3 on the whole wall leaves no old viewer, 0 + 9 - 1 = 8, which a limit of 8
// allows, while 2 x 5 gives 9. A band leaves seven: 7 + 4 - 1 = 10 passes at 10, and 1 x 5 gives
// 11. Splitting a single viewer counts all eight: 8 + 2 - 1 = 9 is over 8, and 1 x 1 stays at 8.
INSTANTIATE_TEST_SUITE_P(
    Rows, SplitRefused,
    ::testing::Values(
        SplitCounts{"WholeWall17Rows", 0, 17, 1, 0, 0},
        SplitCounts{"WholeWall17Columns", 0, 1, 17, 0, 0},
        SplitCounts{"WholeWallNoRows", 0, 0, 4, 0, 0},
        SplitCounts{"WholeWallIntMaxRows", 0, kMax, 1, 0, 0},
        SplitCounts{"WholeWallIntMinColumns", 0, 1, kMin, 0, 0},
        SplitCounts{"WholeWall16By16", 0, 16, 16, 0, 256},
        // The limit counts the viewers left after the freeing, plus the cells but one.
        SplitCounts{"WholeWallOverTheLimit", 0, 2, 5, 8, 0},
        SplitCounts{"WholeWallAtTheLimit", 0, 3, 3, 8, 9},
        SplitCounts{"Band17Rows", ~0ULL, 17, 1, 0, 0},
        SplitCounts{"Band17Columns", ~0ULL, 1, 17, 0, 0},
        SplitCounts{"BandIntMaxColumns", ~0ULL, 1, kMax, 0, 0},
        SplitCounts{"Band16Rows", ~0ULL, 16, 1, 0, 7 + 16},
        SplitCounts{"Band16By16", ~0ULL, 16, 16, 0, 7 + 256},
        SplitCounts{"BandOverTheLimit", ~0ULL, 1, 5, 10, 0},
        SplitCounts{"BandAtTheLimit", ~0ULL, 2, 2, 10, 7 + 4},
        SplitCounts{"Viewer17Rows", kPatched, 17, 1, 0, 0},
        SplitCounts{"ViewerOverTheLimit", kPatched, 2, 1, 8, 0},
        SplitCounts{"ViewerAtTheLimit", kPatched, 1, 1, 8, 8}),
    testsupport::RowName{});

// cut() writes the new length into Size_u32; these rows keep the field wrong,
// as a sender that miscounts does.
struct SizeMismatch {
    const char* name;
    uint32_t size;
    // Points at the counter this row must raise, so one test body can check different counters.
    uint64_t CommandPortStats::*counter;
};

class SizeSaysOtherwise : public ::testing::TestWithParam<SizeMismatch> {};

TEST_P(SizeSaysOtherwise, IsDroppedAtThePortAndCounted) {
    const SizeMismatch c = GetParam();
    DispatchRig rig;
    const auto before = rig.cells();
    Bytes m = command(504, kComponentControlServer, Body().u64(0).i32(2).i32(2).take());
    // Overwrites all four bytes of the size field, low byte first, while the 40 bytes sent stay as
    // they are.
    for (int i = 0; i < 4; ++i) m[4 + i] = static_cast<uint8_t>(c.size >> (8 * i));
    // Sent through the port directly, because the rig's own send waits for a delivery that must
    // not come here.
    ASSERT_TRUE(rig.port->send(rig.port->server, m));
    // Waiting for the counter first shows that the port has dealt with the datagram; only then
    // does the silence checked next mean that it was dropped and not merely late.
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.port->manager->Stats().*c.counter == 1; }, 3s));
    EXPECT_FALSE(testing::waitDelivering([&] { return rig.delivered > 0; }, 300ms)) << "reached the viewers";
    EXPECT_EQ(rig.cells(), before);
    // The same split with its own length in the field goes through.
    ASSERT_TRUE(rig.send(command(504, kComponentControlServer, Body().u64(0).i32(2).i32(2).take())));
    EXPECT_EQ(rig.viewers().size(), 4u);
}

// The message has 40 bytes. A field that claims more, 41 or all ones, counts as truncated; one
// that claims less, 39 or 0, counts as oversized.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeSaysOtherwise,
    ::testing::Values(SizeMismatch{"OneByteMoreThanSent", 41, &CommandPortStats::Truncated},
                      SizeMismatch{"OneByteLessThanSent", 39, &CommandPortStats::Oversized},
                      SizeMismatch{"AllOnes", 0xFFFFFFFFu, &CommandPortStats::Truncated},
                      SizeMismatch{"Zero", 0, &CommandPortStats::Oversized}),
    testsupport::RowName{});

TEST(ViewerCommands, OtherSubTypesAndMainTypesAreIgnored) {
    DispatchRig rig;
    const auto before = rig.cells();
    // Both messages do reach the dispatcher, so the sends succeed; it counts them as ignored, and
    // neither as malformed nor as handled.
    ASSERT_TRUE(rig.send(command(502, kComponentControlServer, Body().u64(0).take())));
    ASSERT_TRUE(rig.send(command(516, kComponentControlServer, {}, 1, 1)));
    EXPECT_EQ(rig.cells(), before);
    EXPECT_EQ(rig.dispatch->stats().Ignored, 2u);
    // A query posted as 2124 by mistake is freed without effect.
    auto query = cmdtest::peerMessage(kMainQuery, 507, kComponentControlServer, Body().u64(0).take());
    // Handed to the dispatcher without the port. As a command, 507 with id 0 would free every
    // viewer, so the unchanged cells show that the main type is looked at before the sub type.
    EXPECT_FALSE(rig.dispatch->dispatch(query));
    EXPECT_EQ(rig.cells(), before);
}

}  // namespace
}  // namespace viewers
