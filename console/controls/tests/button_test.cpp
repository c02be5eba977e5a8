#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <climits>
#include <vector>

#include "console/controls/button.h"
#include "console/controls/button_shapes.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/tcolor.h"
#include "testsupport/widget_app.h"

namespace console {
namespace {

using Points = std::vector<QPoint>;

Points outlineOf(const TButton& b) {
    return Points(b.Points_arm().begin(), b.Points_arm().begin() + b.PointCount_PrevRegion_n32m());
}

TEST(ButtonOutline, DefaultCornersOnceOnAParent) {
    testsupport::widgetApp();
    QWidget parent;
    TButton alone;
    alone.resize(100, 40);
    EXPECT_EQ(alone.PointCount_PrevRegion_n32m(), 0) << "no shape before a parent";
    TButton b(&parent);
    b.resize(100, 40);
    parent.show();
    EXPECT_EQ(outlineOf(b), (Points{{0, 6}, {6, 0}, {100, 0}, {100, 34}, {94, 40}, {0, 40}}));
    EXPECT_FALSE(b.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(b.mask().contains(QPoint(50, 20)));
    b.resize(60, 30);
    EXPECT_EQ(outlineOf(b), (Points{{0, 6}, {6, 0}, {60, 0}, {60, 24}, {54, 30}, {0, 30}})) << "follows a resize";
}

struct ShapeRow {
    const char* name;
    int32_t index;
    std::optional<Points> outline;
};
class StoredShapes : public ::testing::TestWithParam<ShapeRow> {};

TEST_P(StoredShapes, OnA100By40ButtonWithSteps20) {
    const auto& row = GetParam();
    EXPECT_EQ(storedShapeOutline(row.index, 100, 40, 20, 20), row.outline);
}
INSTANTIATE_TEST_SUITE_P(
    Table, StoredShapes,
    ::testing::Values(
        ShapeRow{"slanted_tab", 0, Points{{0, 0}, {20, 20}, {20, 40}, {100, 40}, {80, 20}, {80, 0}}},
        ShapeRow{"middle_link", 1, Points{{0, 0}, {0, 10}, {20, 30}, {20, 40}, {100, 40}, {100, 30}, {80, 10}, {80, 0}}},
        ShapeRow{"first_link", 2, Points{{0, 0}, {0, 40}, {100, 40}, {100, 30}, {80, 10}, {80, 0}}},
        ShapeRow{"last_link", 3, Points{{0, 0}, {0, 10}, {20, 30}, {20, 40}, {100, 40}, {100, 0}}},
        ShapeRow{"below", -1, std::nullopt}, ShapeRow{"above", 4, std::nullopt},
        ShapeRow{"seven", 7, std::nullopt}, ShapeRow{"int_max", INT_MAX, std::nullopt},
        ShapeRow{"int_min", INT_MIN, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonStoredShape, AppliedFollowsResizesAndAnUnknownIndexChangesNothing) {
    testsupport::widgetApp();
    QWidget parent;
    TButton b(&parent);
    b.resize(100, 40);
    parent.show();
    b.CutCorner_X_n32m = b.CutCorner_Y_n32m = 20;
    b.Use_PrevRegion(1);
    EXPECT_FALSE(b.CutCorner_b8p());
    EXPECT_TRUE(b.Used_PrevRegion_b8m());
    EXPECT_EQ(b.Index_PrevRegion_n32m(), 1);
    const Points middle{{0, 0}, {0, 10}, {20, 30}, {20, 40}, {100, 40}, {100, 30}, {80, 10}, {80, 0}};
    EXPECT_EQ(outlineOf(b), middle);
    const QRegion before = b.mask();
    b.Use_PrevRegion(7);
    EXPECT_EQ(b.Index_PrevRegion_n32m(), 0);
    EXPECT_EQ(outlineOf(b), middle);
    EXPECT_EQ(b.mask(), before);
    EXPECT_TRUE(b.Used_PrevRegion_b8m());
    b.Use_PrevRegion(3);
    b.resize(200, 40);
    EXPECT_EQ(outlineOf(b), (Points{{0, 0}, {0, 10}, {20, 30}, {20, 40}, {200, 40}, {200, 0}}));
}

TEST(ButtonResizeByCaption, AddsSixteenAndBothStepsForAStoredShape) {
    EXPECT_EQ(widthForCaption(50, false, 20), 66);
    EXPECT_EQ(widthForCaption(50, true, 20), 106);
}

// Each character 10 pixels wide, so widths are exact.
int tenEach(const QString& s) { return static_cast<int>(s.size()) * 10; }

struct WrapRow {
    const char* name;
    QString caption;
    int32_t width;
    QStringList lines;
};
class CaptionWrap : public ::testing::TestWithParam<WrapRow> {};

TEST_P(CaptionWrap, LinesByCharacters) {
    const auto& row = GetParam();
    QStringList got;
    for (const auto& line : wrappedCaption(row.caption, row.width, 100, 0, 12, tenEach)) got << line.text;
    EXPECT_EQ(got, row.lines);
}
INSTANTIATE_TEST_SUITE_P(
    Table, CaptionWrap,
    ::testing::Values(WrapRow{"three_fit", "ABCDEFGH", 30, {"ABC", "DEF", "GH"}},
                      WrapRow{"one_short_of_four", "ABCDEFGH", 39, {"ABC", "DEF", "GH"}},
                      WrapRow{"whole_fits", "ABCDEFGH", 80, {"ABCDEFGH"}},
                      WrapRow{"one_short_of_whole", "ABCDEFGH", 79, {"ABCDEFG", "H"}},
                      WrapRow{"cr_lf", QString("A\r\nB"), 100, {"A", "B"}},
                      WrapRow{"lone_cr_lf_dropped", QString("A\rB\nC"), 100, {"ABC"}},
                      WrapRow{"narrower_than_one", "ABC", 5, {"A", "B", "C"}},
                      WrapRow{"one_pixel", "AB", 1, {"A", "B"}},
                      WrapRow{"no_room", "AB", 0, {}},
                      WrapRow{"negative_width", "AB", INT_MIN, {}},
                      WrapRow{"widest", "ABCDEFGH", INT_MAX, {"ABCDEFGH"}},
                      WrapRow{"empty", "", 30, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionWrapPlacement, CentredBlockNeverAboveTheMargin) {
    const auto lines = wrappedCaption("ABCDEFGH", 30, 100, 3, 12, tenEach);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].at, QPoint(3, 3 + (100 - 3 * 14) / 2));
    EXPECT_EQ(lines[1].at.y(), lines[0].at.y() + 13);
    EXPECT_EQ(lines[2].at.x(), 3 + 5) << "a shorter line is centred";
    EXPECT_EQ(wrappedCaption("ABCDEFGH", 30, 10, 0, 12, tenEach)[0].at.y(), 0);
}

// Rendered with the widget's own painting into a picture pre-filled with a
// colour no face uses.
QImage render(TButton& b) {
    QImage out(b.size(), QImage::Format_ARGB32);
    out.fill(Qt::magenta);
    b.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

TEST(ButtonPainting, CutCornerBorderStaysInsideTheOutline) {
    testsupport::widgetApp();
    QWidget parent;
    parent.resize(200, 100);
    TButton b(&parent);
    b.resize(100, 40);
    b.SetBorderWidth_n32p(3);
    EXPECT_EQ(b.BorderWidth_n32m(), 6);
    parent.show();
    const QImage shot = render(b);
    const QColor border = panel::qColorFromTColor(b.BorderColor_Normal_n32p());
    int outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (!b.mask().contains(QPoint(x, y)) && shot.pixelColor(x, y) != QColor(Qt::magenta)) ++outside;
    EXPECT_EQ(outside, 0) << "painted outside the cut corners";
    // Three pixels of border inward from each straight edge, face after.
    for (int x : {0, 1, 2}) EXPECT_EQ(shot.pixelColor(x, 20), border) << "left edge x=" << x;
    for (int y : {0, 1, 2}) EXPECT_EQ(shot.pixelColor(50, y), border) << "top edge y=" << y;
    EXPECT_NE(shot.pixelColor(4, 20), border);
    EXPECT_EQ(shot.pixelColor(97, 20), border);
    EXPECT_NE(shot.pixelColor(95, 20), border);
    // Along the cut: just inside the diagonal of the top-left corner.
    EXPECT_EQ(shot.pixelColor(4, 3), border);
}

TEST(ButtonPainting, SelectedKeepsTheDownFaceAfterTheMouseLeaves) {
    testsupport::widgetApp();
    QWidget parent;
    TButton b(&parent);
    b.resize(100, 40);
    b.SetDrawBorder_b8p(false);
    parent.show();
    const QColor normal = render(b).pixelColor(50, 30);
    b.SetSelected_b8p(true);
    const QColor down = render(b).pixelColor(50, 30);
    EXPECT_NE(down, normal);
    QEnterEvent enter(QPointF(5, 20), QPointF(5, 20), QPointF(5, 20));
    QApplication::sendEvent(&b, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    EXPECT_EQ(render(b).pixelColor(50, 30), down);
    EXPECT_EQ(b.BorderColor_Current_n32m(), b.BorderColor_Down_n32p());
    b.SetSelected_b8p(false);
    EXPECT_EQ(render(b).pixelColor(50, 30), normal);
}

TEST(ButtonFaces, UnknownPictureNameLeavesTheFace) {
    testsupport::widgetApp();
    QWidget parent;
    TButton b(&parent);
    b.resize(100, 40);
    const QImage before = b.Png_Current();
    ASSERT_FALSE(before.isNull()) << "the skin's normal face is missing";
    b.SetNormalImage_PNGResName_s16p("No_Such_Face");
    EXPECT_EQ(b.Png_Current(), before);
    EXPECT_EQ(b.NormalImage_PNGResName_s16p(), "No_Such_Face");
}

TEST(ButtonMouse, StatesFollowTheTable) {
    testsupport::widgetApp();
    QWidget parent;
    TButton b(&parent);
    b.resize(100, 40);
    parent.show();
    testsupport::pressLeft(b, {50, 20});
    EXPECT_EQ(b.BorderColor_Current_n32m(), b.BorderColor_Down_n32p());
    testsupport::releaseLeft(b, {50, 20});
    EXPECT_EQ(b.BorderColor_Current_n32m(), b.BorderColor_Enter_n32p());
    testsupport::pressLeft(b, {50, 20});
    testsupport::releaseLeft(b, {150, 20});
    EXPECT_EQ(b.BorderColor_Current_n32m(), b.BorderColor_Normal_n32p());
}

TEST(ButtonPNGRegion, KeepsPixelsWhoseBlueExceedsTheThreshold) {
    testsupport::widgetApp();
    QWidget parent;
    TButton b(&parent);
    b.resize(4, 1);
    QImage picture(4, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 255, 100, 255));  // blue at the threshold: cut
    picture.setPixel(1, 0, qRgba(0, 0, 101, 255));      // one above: kept
    picture.setPixel(2, 0, qRgba(255, 255, 0, 255));    // red and green do not count
    picture.setPixel(3, 0, qRgba(0, 0, 255, 0));        // alpha does not count
    panel::TImage holder;
    holder.SetPicture(picture);
    b.PNGRegion(&holder, 100);
    EXPECT_EQ(b.mask(), QRegion(1, 0, 1, 1) + QRegion(3, 0, 1, 1));
    b.PNGRegion(static_cast<const panel::TImage*>(nullptr), 100);
    EXPECT_EQ(b.mask(), QRegion(1, 0, 1, 1) + QRegion(3, 0, 1, 1)) << "no picture changes nothing";
    b.CancelRegion();
    EXPECT_TRUE(b.mask().isEmpty());
}

}  // namespace
}  // namespace console
