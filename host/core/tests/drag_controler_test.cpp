// The host's drag object: the picture it gives a drag from the real desktop
// capture (on a test wall) or none (headless), and where the cursor holds it.
#include "host/core/devices/drag_controler.h"

#include <gtest/gtest.h>

#include <QDrag>
#include <QMimeData>

#include <cstdlib>

#include "platform/screens.h"
#include "testsupport/row_name.h"
#include "testsupport/test_wall.h"
#include "testsupport/widget_app.h"
#include "testsupport/x_canvas.h"

namespace {

constexpr QRect kSourceOnDesktop{300, 200, 200, 100};

using testsupport::useDisplay;

uint32_t pattern(int x, int y) {
    return uint32_t((x * 5) & 0xff) << 16 | uint32_t((y * 11) & 0xff) << 8 | ((x + y) & 0xff);
}

// What the drag carried while it ran, as Qt would show it.
struct Seen {
    int drags = 0;
    QObject* source = nullptr;
    QImage picture;
    QPoint hotSpot;
    QByteArray carried;
    QWidget* control = nullptr;
};

struct Rig {
    explicit Rig(QRect onDesktop = kSourceOnDesktop) {
        testsupport::widgetApp();
        source.setObjectName("OfficeFiles_ListView_tc");
        source.setGeometry(onDesktop);
        source.show();
    }
    TDragControler make(TDXGICaptureRect& capture) {
        TDragControler::Links links;
        links.captureRect = [&capture](const common::TRect& r) { return capture.CaptureRect(r); };
        links.cursorPos = [this] { return cursor; };
        links.runDrag = [this](QDrag& drag) {
            ++seen.drags;
            seen.source = drag.source();
            seen.picture = drag.pixmap().toImage();
            seen.hotSpot = drag.hotSpot();
            seen.carried = drag.mimeData()->data(kDragControlMimeType);
            seen.control = controler->Control();
            if (again) again();
        };
        return TDragControler(std::move(links));
    }
    QWidget source;
    QPoint cursor;
    Seen seen;
    TDragControler* controler = nullptr;
    std::function<void()> again;
};

struct HotSpotCase {
    const char* name;
    std::optional<QRect> part;  // none: the whole control
    bool middle;
    QPoint cursor;              // in the control's coordinates
    QPoint hotSpot;
};
class DragHotSpot : public ::testing::TestWithParam<HotSpotCase> {};

TEST_P(DragHotSpot, HeadlessDragGoesOnWithoutPictureHeldWhereTheCursorIs) {
    const HotSpotCase& c = GetParam();
    useDisplay(nullptr);
    TDXGICaptureRect capture;
    Rig rig;
    TDragControler controler = rig.make(capture);
    rig.controler = &controler;
    rig.cursor = kSourceOnDesktop.topLeft() + c.cursor;
    if (c.part)
        controler.StartDrag(&rig.source, *c.part);
    else
        controler.StartDrag(&rig.source, c.middle);
    ASSERT_EQ(rig.seen.drags, 1);
    EXPECT_EQ(rig.seen.source, &rig.source);
    EXPECT_EQ(rig.seen.control, &rig.source);
    EXPECT_TRUE(rig.seen.picture.isNull());
    EXPECT_EQ(rig.seen.hotSpot, c.hotSpot);
    EXPECT_EQ(rig.seen.carried, QByteArray("OfficeFiles_ListView_tc"));
    // Over once StartDrag returns: nothing is left for the next drag.
    EXPECT_EQ(controler.Control(), nullptr);
    EXPECT_FALSE(controler.GetDragImages());
}

INSTANTIATE_TEST_SUITE_P(
    Cursor, DragHotSpot,
    ::testing::Values(HotSpotCase{"whole_middle", std::nullopt, true, {3, 4}, {100, 50}},
                      HotSpotCase{"whole_at_cursor", std::nullopt, false, {10, 20}, {10, 20}},
                      HotSpotCase{"whole_cursor_outside_kept", std::nullopt, false, {-10, 150}, {-10, 150}},
                      HotSpotCase{"part_cursor_inside", QRect(20, 10, 50, 40), false, {30, 15}, {10, 5}},
                      HotSpotCase{"part_last_pixel_inside", QRect(20, 10, 50, 40), false, {69, 49}, {49, 39}},
                      HotSpotCase{"part_first_pixel_past_right", QRect(20, 10, 50, 40), false, {70, 30}, {25, 20}},
                      HotSpotCase{"part_above", QRect(20, 10, 50, 40), false, {30, 9}, {25, 20}},
                      HotSpotCase{"part_empty", QRect(20, 10, 0, 0), false, {20, 10}, {0, 0}}),
    testsupport::RowName{});

TEST(DragControler, RefusesADragStartedWhileOneRuns) {
    useDisplay(nullptr);
    TDXGICaptureRect capture;
    Rig rig;
    TDragControler controler = rig.make(capture);
    rig.controler = &controler;
    QWidget other;
    rig.again = [&] { controler.StartDrag(&other, true); };
    controler.StartDrag(&rig.source, true);
    EXPECT_EQ(rig.seen.drags, 1);
    EXPECT_EQ(rig.seen.control, &rig.source);
    controler.StartDrag(nullptr, true);
    EXPECT_EQ(rig.seen.drags, 1) << "no source, no drag";
}

struct PictureCase {
    const char* name;
    QRect onDesktop;            // where the control lies
    std::optional<QRect> part;  // none: the whole control
    bool pictured;
};
class DragPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(DragPicture, IsWhatTheDesktopShowsUnderTheControl) {
    const PictureCase& c = GetParam();
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    useDisplay(wall.display().c_str());
    testsupport::XCanvas canvas{wall.display()};
    ASSERT_TRUE(canvas.opened());
    canvas.paintRoot({0, 0, 1920, 1080}, pattern);
    TDXGICaptureRect capture;
    ASSERT_TRUE(capture.Available());
    Rig rig(c.onDesktop);
    TDragControler controler = rig.make(capture);
    rig.controler = &controler;
    if (c.part)
        controler.StartDrag(&rig.source, *c.part);
    else
        controler.StartDrag(&rig.source, true);
    useDisplay(nullptr);
    ASSERT_EQ(rig.seen.drags, 1) << "the drag goes on with or without a picture";
    if (!c.pictured) {
        EXPECT_TRUE(rig.seen.picture.isNull());
        return;
    }
    const QRect area = c.part ? c.part->translated(c.onDesktop.topLeft()) : c.onDesktop;
    ASSERT_EQ(rig.seen.picture.size(), area.size());
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ASSERT_EQ(rig.seen.picture.pixel(x, y) & 0xffffffu, pattern(area.left() + x, area.top() + y))
                << "at " << area.left() + x << "," << area.top() + y;
}

INSTANTIATE_TEST_SUITE_P(
    Wall, DragPicture,
    ::testing::Values(PictureCase{"whole_control", kSourceOnDesktop, std::nullopt, true},
                      PictureCase{"part_of_it", kSourceOnDesktop, QRect(20, 10, 50, 40), true},
                      PictureCase{"touching_the_right_edge", QRect(1720, 980, 200, 100), std::nullopt, true},
                      PictureCase{"one_pixel_past_it", QRect(1721, 980, 200, 100), std::nullopt, false}),
    testsupport::RowName{});

}  // namespace
