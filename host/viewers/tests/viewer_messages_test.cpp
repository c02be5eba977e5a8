// The main window's messages that act on one viewer, posted to a real main
// form whose table carries them, on a real wall.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "common/base/window_messages.h"
#include "host/core/start/main_form.h"
#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/face/viewer_messages.h"

using namespace std::chrono_literals;

namespace viewers::testing {
namespace {

// What a content saw of a console's editing.
struct EditLog {
    int starts = 0, stops = 0, stopEdits = 0;
    bool editing = false;  // a shared desktop steered from a console
};

class EditableContent : public ViewerContent {
public:
    explicit EditableContent(EditLog& log) : log_(log) {}
    bool start(TWindowViewer&, const ContentRequest&) override { return true; }
    void stop() override {}
    bool startClientEdit() override {
        ++log_.starts;
        return true;
    }
    bool stopClientEdit() override {
        ++log_.stops;
        return true;
    }
    bool editing() const override { return log_.editing; }
    void stopEdit() override {
        ++log_.stopEdits;
        log_.editing = false;
    }

private:
    EditLog& log_;
};

// One monitor split 2 x 2; the first viewer shows a web page, the last one
// is freed (and waits, still allocated, for its end).
struct MessageRig {
    MessageRig() : wall(gridLayout(1, 1)) {
        TMainForm::Hooks hooks;
        hooks.workAreaReset = [this] { ++resets; };
        form = std::make_unique<TMainForm>(TMainForm::Settings{}, std::move(hooks), nullptr, nullptr);
        drops = routeViewerMessages(form->messages(), wall.face());
        wall.face().contentMakers().add(2, [this](TWindowViewer&) { return std::make_unique<EditableContent>(edits); });
        wall.face().SplitViewer(wall.viewers()[0], 2, 2);
        viewer = wall.viewers()[0];
        freed = wall.viewers()[3];
        wall.face().FreeViewer(freed);
        EXPECT_TRUE(isStarted(viewer->Start_WebViewer(u"http://127.0.0.1/", 0, false, 30, false)));
        viewer->StoragePoint({40, 30});
        startBounds = viewer->BoundsRect();
    }
    // Posted messages are delivered in order: once the 3026 behind it ran, so did the message.
    void postAndSettle(int message, int64_t wParam, int64_t lParam, std::unique_ptr<platform::MessagePayload> p) {
        const int before = resets;
        ASSERT_TRUE(platform::postMessage(form.get(), message, wParam, lParam, std::move(p)));
        ASSERT_TRUE(platform::postMessage(form.get(), kMsgWorkAreaChanged, 0, 0));
        ASSERT_TRUE(waitDelivering([&] { return resets > before; }, 5s));
    }

    WallRig wall;
    std::unique_ptr<TMainForm> form;
    std::shared_ptr<const ViewerMessageDrops> drops;
    EditLog edits;
    int resets = 0;
    TWindowViewer* viewer = nullptr;
    TWindowViewer* freed = nullptr;
    TRect startBounds;
};

enum class Target { Viewer, FreedViewer, NoViewer, Null };
enum class Id { None, Viewer, Unknown };

struct MessageCase {
    const char* name;
    int message;
    Target target;
    int64_t lParam;
    Id id;  // the payload of 44053
    bool dropped;
    int32_t stateAfter;
    bool atStoredPoint;
    int editStarts, editStops;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class MainFormViewerMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MainFormViewerMessage, ActsOnTheViewerItNamesOrIsDroppedAndCounted) {
    const MessageCase c = GetParam();
    MessageRig rig;
    int64_t wParam = 0;
    switch (c.target) {
    case Target::Viewer: wParam = reinterpret_cast<intptr_t>(rig.viewer); break;
    case Target::FreedViewer: wParam = reinterpret_cast<intptr_t>(rig.freed); break;
    case Target::NoViewer: wParam = 0x7fff1000; break;
    case Target::Null: break;
    }
    std::unique_ptr<platform::MessagePayload> payload;
    if (c.id == Id::Viewer) payload = platform::makePayload<uint64_t>(rig.viewer->ID_u64p());
    if (c.id == Id::Unknown) payload = platform::makePayload<uint64_t>(0x5A5A5A5A5A5AULL);

    rig.postAndSettle(c.message, wParam, c.lParam, std::move(payload));

    EXPECT_EQ(rig.drops->count.load(), c.dropped ? 1u : 0u);
    EXPECT_EQ(rig.form->messages().unhandled(), 0u);
    EXPECT_EQ(rig.viewer->ViewerState_n32p(), c.stateAfter);
    const TRect b = rig.viewer->BoundsRect();
    if (c.atStoredPoint) {
        EXPECT_EQ(b.Left, 40);
        EXPECT_EQ(b.Top, 30);
        EXPECT_EQ(b.Width(), rig.startBounds.Width());
        EXPECT_EQ(b.Height(), rig.startBounds.Height());
    } else if (c.stateAfter == kStateSplit) {
        EXPECT_EQ(b, rig.startBounds);
    }
    EXPECT_EQ(rig.edits.starts, c.editStarts);
    EXPECT_EQ(rig.edits.stops, c.editStops);
}

constexpr int64_t kBeyond32Bits = (int64_t{1} << 32) + kStateFullWall;  // cut to 32 bits it reads as full wall

INSTANTIATE_TEST_SUITE_P(
    Messages, MainFormViewerMessage,
    ::testing::Values(
        MessageCase{"DblClickGrowsToItsMonitor", 44025, Target::Viewer, 0, Id::None, false, kStateFullMonitor},
        MessageCase{"DblClickOfAFreedViewer", 44025, Target::FreedViewer, 0, Id::None, true, kStateSplit},
        MessageCase{"DblClickOfNoViewer", 44025, Target::NoViewer, 0, Id::None, true, kStateSplit},
        MessageCase{"DblClickOfNull", 44025, Target::Null, 0, Id::None, true, kStateSplit},
        MessageCase{"StateFullWall", 44027, Target::Viewer, kStateFullWall, Id::None, false, kStateFullWall},
        MessageCase{"StateFullMonitor", 44027, Target::Viewer, kStateFullMonitor, Id::None, false, kStateFullMonitor},
        MessageCase{"StateIntMaxIsSplit", 44027, Target::Viewer, INT_MAX, Id::None, false, kStateSplit},
        MessageCase{"StateBeyond32Bits", 44027, Target::Viewer, kBeyond32Bits, Id::None, true, kStateSplit},
        MessageCase{"StateMinusTenToTheTwelve", 44027, Target::Viewer, -1'000'000'000'000, Id::None, true, kStateSplit},
        MessageCase{"StateOfAFreedViewer", 44027, Target::FreedViewer, kStateFullWall, Id::None, true, kStateSplit},
        MessageCase{"BackToTheStoredPoint", 44041, Target::Viewer, 0, Id::None, false, kStateSplit, true},
        MessageCase{"StoredPointOfNoViewer", 44041, Target::NoViewer, 0, Id::None, true, kStateSplit},
        MessageCase{"ClientEditStarts", 44053, Target::Null, 1, Id::Viewer, false, kStateSplit, false, 1, 0},
        MessageCase{"ClientEditStops", 44053, Target::Null, -1, Id::Viewer, false, kStateSplit, false, 0, 1},
        MessageCase{"ClientEditWithLParamZero", 44053, Target::Null, 0, Id::Viewer, true, kStateSplit},
        MessageCase{"ClientEditWithLParamTwo", 44053, Target::Null, 2, Id::Viewer, true, kStateSplit},
        MessageCase{"ClientEditWithoutItsId", 44053, Target::Viewer, 1, Id::None, true, kStateSplit},
        MessageCase{"ClientEditOfAnUnknownId", 44053, Target::Null, 1, Id::Unknown, false, kStateSplit}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SharerIdle, EditingEndsAfterMoreStillTicksThanTheLimitAndAMoveStartsAgain) {
    MessageRig rig;
    EditLog sharer;
    rig.wall.face().contentMakers().add(4, [&](TWindowViewer&) { return std::make_unique<EditableContent>(sharer); });
    TWindowViewer* desktop = rig.wall.viewers()[1];
    ASSERT_TRUE(isStarted(desktop->StartPlayScreencaster(u"sharer-1", 0, false)));
    sharer.editing = true;
    rig.edits.editing = false;  // the web page is no shared desktop in editing
    auto& face = rig.wall.face();

    face.CountSharerIdle(true, 2);
    face.CountSharerIdle(true, 2);
    face.CountSharerIdle(false, 2);  // moved: counting starts again
    face.CountSharerIdle(true, 2);
    face.CountSharerIdle(true, 2);
    EXPECT_EQ(sharer.stopEdits, 0) << "two still ticks are not more than 2";
    face.CountSharerIdle(true, 2);
    EXPECT_EQ(sharer.stopEdits, 1);
    EXPECT_FALSE(desktop->SharerEditing_b8p());
    face.CountSharerIdle(true, 2);
    EXPECT_EQ(sharer.stopEdits, 1) << "stopped once";
    EXPECT_EQ(rig.edits.stopEdits, 0);
}

}  // namespace
}  // namespace viewers::testing
