/*
 * Checks how TButton looks and behaves by sending it synthetic mouse events and reading pixels
 * from grabbed images, mostly without showing a window. Each test calls widgetApp() before it
 * makes a widget, sets size and draw kind, then turns owner drawing on, which the custom faces,
 * the enter and leave callbacks and the round shape depend on. Later tests check the button's
 * mask, where an empty region means no mask at all, and the caption's colour when owner drawing is
 * turned off again.
 */
#include "host/panel/kit/button.h"
#include "host/panel/tests/caption_walk.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QImage>

#include <climits>
#include <string>
#include <vector>

#include "host/panel/kit/button_faces.h"
#include "host/panel/kit/tcolor.h"
#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {

using panel::TButton;

constexpr int32_t kFace = 0xBBAB8B;     // the normal face colour
constexpr int32_t kBarLine = 0xD8A342;  // the simple bar's line, not hovered
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kDisabled = 0x777269;

// Converts to the colour order of the constants above, so a grabbed pixel can be compared with
// them directly.
int32_t pixel(const QImage& image, QPoint at) { return panel::tColorFromQColor(image.pixelColor(at)); }

// The event goes straight to the widget and is handled before sendEvent returns, so the real
// cursor's place plays no part.
void enter(QWidget& w) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(w.mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(&w, &e);
}

void leave(QWidget& w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

TEST(CornerSize, BothSidesOfEachBound) {
    // The sizes match a quarter of the side, rounded down and held between 3 and 16: 40 gives 10,
    // 67 gives 16, and 68 would give 17 but is capped. The extreme values make sure that nothing
    // overflows on the way.
    const std::pair<int32_t, int32_t> sides[] = {{INT_MIN, 3}, {-1, 3}, {0, 3}, {11, 3},  {12, 3},
                                                 {40, 10},     {67, 16}, {68, 16}, {INT_MAX, 16}};
    for (auto [side, size] : sides) EXPECT_EQ(panel::cornerSizeOf(side), size) << "side " << side;
    // The shorter side decides: 24 / 4 = 6. In the next two, 100 / 4 = 25 is capped to 16 and 8 /
    // 4 = 2 is raised to 3.
    EXPECT_EQ(panel::buttonCornerSize(40, 24), 6);
    EXPECT_EQ(panel::buttonCornerSize(200, 100), 16);
    EXPECT_EQ(panel::buttonCornerSize(8, 8), 3);
}

struct BarCase {
    std::string name;
    bool opened = true;
    bool hovered = false;
    bool enabled = true;
    int32_t line = kBarLine;
    std::vector<QPoint> onLine;  // in the line's colour
    std::vector<QPoint> onFace;  // in the face colour
};

class SimpleBar : public ::testing::TestWithParam<BarCase> {};

// 200 x 60: the step runs from 30 to 170 at its base and 60 to 140 at its top.
TEST_P(SimpleBar, DrawsTheStepWhereTheSizeSays) {
    testsupport::widgetApp();
    const BarCase& c = GetParam();
    TButton b;
    b.resize(200, 60);
    b.SetDrawKind_e8p(panel::E_Button_DrawKind_SimpleOnOffBar);
    b.SetOpened_b8p(c.opened);
    b.SetOwnerDraw_b8p(true);
    b.setEnabled(c.enabled);
    if (c.hovered) enter(b);
    const QImage face = b.grab().toImage();
    // Stops here if the grab is scaled or cut, since the points below are counted in unscaled
    // widget pixels.
    ASSERT_EQ(face.size(), QSize(200, 60));
    // Hovering gives the face the colour that the line has otherwise, which is why the hovered row
    // expects a white line.
    const int32_t faceColor = c.hovered ? 0xD8A342 : kFace;
    for (QPoint p : c.onLine)
        EXPECT_EQ(pixel(face, p), c.line) << "line at " << p.x() << "," << p.y() << std::hex << " is " << pixel(face, p);
    for (QPoint p : c.onFace)
        EXPECT_EQ(pixel(face, p), faceColor) << "face at " << p.x() << "," << p.y() << std::hex << " is "
                                             << pixel(face, p);
}

// The line runs along y 45, climbs to y 15 and comes back down. The point (45, 30) is the middle
// of the left slope, halfway from 30 to 60 across and from 45 to 15 up.
const std::vector<QPoint> kRisen{{0, 45}, {28, 45}, {45, 30}, {62, 15}, {100, 15}, {138, 15}, {172, 45}, {199, 45}};
// Points close to the line but off it, such as (34, 45) just inside the foot of the slope, so a
// line drawn straight through would be caught.
const std::vector<QPoint> kUnderRisen{{34, 45}, {100, 45}, {166, 45}, {56, 15}, {144, 15}, {15, 15}, {15, 55}};
// The risen step mirrored top to bottom, each y becoming 60 - y; the face points below are
// mirrored the same way.
const std::vector<QPoint> kSunk{{0, 15}, {28, 15}, {45, 30}, {62, 45}, {100, 45}, {138, 45}, {172, 15}, {199, 15}};
const std::vector<QPoint> kAboveSunk{{34, 15}, {100, 15}, {166, 15}, {56, 45}, {144, 45}, {15, 45}, {15, 5}};

INSTANTIATE_TEST_SUITE_P(
    States, SimpleBar,
    ::testing::Values(BarCase{"OpenedRises", true, false, true, kBarLine, kRisen, kUnderRisen},
                      BarCase{"ClosedSinks", false, false, true, kBarLine, kSunk, kAboveSunk},
                      BarCase{"HoveredInTheEnterColour", true, true, true, kWhite, kRisen, {}},
                      BarCase{"DisabledGreyed", false, false, false, kDisabled, kSunk, kAboveSunk}),
    testsupport::RowName{});

// The image face is drawn on every paint, not only on the mouse's messages.
TEST(ImageButton, KeepsItsPictureAfterAnExpose) {
    testsupport::widgetApp();
    TButton b;
    b.resize(32, 32);
    b.SetDrawKind_e8p(panel::E_Button_DrawKind_Image);
    b.ResName_NormalImage_s16p = "Form_Close_KWX_2";  // the hovered close picture: red
    b.ResName_DownImage_s16p = "Form_Close_KWX_3";    // dark red
    b.SetOwnerDraw_b8p(true);
    const int32_t red = panel::tColorFromQColor(QColor(0xE8, 0x11, 0x23));
    const int32_t darkRed = panel::tColorFromQColor(QColor(0x9B, 0x0B, 0x17));
    EXPECT_EQ(pixel(b.grab().toImage(), {2, 2}), red);
    b.repaint();
    EXPECT_EQ(pixel(b.grab().toImage(), {2, 2}), red) << "the face went blank after a repaint";
    enter(b);  // no hovered picture: the normal one stays
    EXPECT_EQ(pixel(b.grab().toImage(), {2, 2}), red);
    testsupport::pressLeft(b, {5, 5});
    EXPECT_EQ(pixel(b.grab().toImage(), {2, 2}), darkRed);
    // No leave was sent, so the button is still hovered and must fall back to the normal picture,
    // as it did before the press.
    testsupport::releaseLeft(b, {5, 5});
    EXPECT_EQ(pixel(b.grab().toImage(), {2, 2}), red);
}

// One face colour for every state, so only the caption's place differs.
QImage flatFace(bool hovered, bool pressed) {
    // Each call builds a new button, so no state carries over from one picture to the next.
    TButton b;
    b.resize(120, 40);
    b.setText("Wall");
    b.Color_Enter_n32p = b.Color_Down_n32p = b.Color_Normal_n32p = 0x000000;
    b.SetOwnerDraw_b8p(true);
    if (hovered) enter(b);
    if (pressed) testsupport::pressLeft(b, {5, 5});
    return b.grab().toImage();
}

TEST(FlatButton, HoveredCaptionOneRightOneUpPressedCentred) {
    testsupport::widgetApp();
    const QImage plain = flatFace(false, false);
    const QImage hovered = flatFace(true, false);
    // Pressed while hovered: matching the plain picture shows that the press cancels the hover
    // shift.
    const QImage pressed = flatFace(true, true);
    EXPECT_EQ(pressed, plain);
    // Without this check, a face that drew no caption would pass the pixel comparison below.
    ASSERT_NE(hovered, plain) << "no caption drawn";
    // Starts at row 1 and ends one column short, so that x + 1 and y - 1 stay inside the image.
    for (int y = 1; y < plain.height(); ++y)
        for (int x = 0; x + 1 < plain.width(); ++x)
            ASSERT_EQ(hovered.pixel(x + 1, y - 1), plain.pixel(x, y)) << "at " << x << "," << y;
}

struct EnterLeaveCase {
    std::string name;
    bool ownerDraw;
    int events;  // enters and leaves each
};

class EnterLeave : public ::testing::TestWithParam<EnterLeaveCase> {};

// Entered_b8p follows the mouse in both rows; only the callbacks depend on owner drawing.
TEST_P(EnterLeave, FireOnlyWithOwnerDrawing) {
    testsupport::widgetApp();
    TButton b;
    b.resize(40, 24);
    b.SetOwnerDraw_b8p(GetParam().ownerDraw);
    int enters = 0, leaves = 0;
    b.OnMouseEnter_fp = [&](TButton&) { ++enters; };
    b.OnMouseLeave_fp = [&](TButton&) { ++leaves; };
    enter(b);
    EXPECT_TRUE(b.Entered_b8p()) << "the state is kept either way";
    leave(b);
    EXPECT_FALSE(b.Entered_b8p());
    EXPECT_EQ(enters, GetParam().events);
    EXPECT_EQ(leaves, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Drawing, EnterLeave,
                         ::testing::Values(EnterLeaveCase{"Off", false, 0}, EnterLeaveCase{"On", true, 1}),
                         testsupport::RowName{});

TEST(ButtonClick, StillReachesTheOwnerWhileOwnerDrawn) {
    testsupport::widgetApp();
    TButton b;
    b.resize(40, 24);
    b.SetOwnerDraw_b8p(true);
    int clicks = 0;
    QObject::connect(&b, &QPushButton::clicked, [&] { ++clicks; });
    testsupport::clickLeft(b, {10, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b.Downed_b8p());
}

TEST(ButtonRegion, RoundFaceShapedOnceWhenOwnerDrawingStarts) {
    testsupport::widgetApp();
    TButton b;
    b.resize(40, 24);
    b.SetDrawKind_e8p(panel::E_Button_DrawKind_Round);
    // Choosing the round kind alone sets no shape; that waits for owner drawing to be turned on.
    EXPECT_TRUE(b.mask().isEmpty());
    b.SetOwnerDraw_b8p(true);
    // The corner pixel is cut away, while the middle of the top edge and of the right edge stay
    // in.
    EXPECT_FALSE(b.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(b.mask().contains(QPoint(20, 0)));
    EXPECT_TRUE(b.mask().contains(QPoint(39, 12)));
}

TEST(ButtonRegion, AllKeyedPictureHidesTheButton) {
    testsupport::widgetApp();
    TButton b;
    b.resize(10, 10);
    // As large as the button, so the key colour covers all of it. Magenta has equal red and blue,
    // so it reads the same in either byte order.
    QImage keyed(10, 10, QImage::Format_RGB32);
    keyed.fill(QColor(255, 0, 255));
    ASSERT_TRUE(b.Region_BITMAP(keyed, 0xFF00FF, 0));
    EXPECT_TRUE(b.RegionByImage_b8p());
    EXPECT_EQ(b.TransparentColor_n32p(), 0xFF00FF);
    // Qt takes an empty mask as no mask and would show the whole button. The region must therefore
    // hold something, yet lie wholly outside the button's rectangle.
    EXPECT_FALSE(b.mask().isEmpty()) << "an empty shape must not mean no shape";
    EXPECT_FALSE(b.mask().intersects(b.rect()));
}

TEST(ButtonRegion, NoPictureChangesNothing) {
    testsupport::widgetApp();
    TButton b;
    b.resize(10, 10);
    // A null image, an unknown resource name and a file that does not exist must each return false
    // and leave both the flag and the mask as they were.
    EXPECT_FALSE(b.Region_BITMAP(QImage(), 0xFF00FF, 0));
    EXPECT_FALSE(b.Region_BMPResName("NoSuchPicture", 0xFF00FF, 0));
    EXPECT_FALSE(b.Region_BMPFileName("/nonexistent/face.bmp", 0xFF00FF, 0));
    EXPECT_FALSE(b.RegionByImage_b8p());
    EXPECT_TRUE(b.mask().isEmpty());
}

TEST(ButtonRegion, ResourcePictureCutByItsKey) {
    testsupport::widgetApp();
    TButton b;
    b.resize(32, 32);
    // The plain close picture: a white cross on transparent black.
    ASSERT_TRUE(b.Region_BMPResName("Form_Close_KWX_1", 0x000000, 0));
    // The middle lies on the white cross and stays; the point near the corner has the key colour
    // and is cut out.
    EXPECT_TRUE(b.mask().contains(QPoint(15, 15)));
    EXPECT_FALSE(b.mask().contains(QPoint(2, 2)));
}

}  // namespace

namespace {

// Without owner drawing the style draws the face: the caption keeps the
// style's colour (white there reads white on white); owner-drawn faces write
// theirs in white, and switching back gives the style's colour again.
TEST(ButtonCaption, TheStylesFaceKeepsTheStylesCaptionColour) {
    testsupport::widgetApp();
    QWidget top;
    top.resize(300, 100);
    // The window owns both buttons and deletes them when it goes out of scope.
    auto* plain = new panel::TButton(&top);
    plain->setGeometry(0, 0, 140, 32);
    plain->setText("Plain");
    auto* back = new panel::TButton(&top);
    back->setGeometry(150, 0, 140, 32);
    back->setText("Back");
    back->SetOwnerDraw_b8p(true);
    EXPECT_EQ(back->palette().color(QPalette::ButtonText), QColor(Qt::white));
    // If the white set for owner drawing stayed behind, the walk below would report this button:
    // white on a white face has a contrast of 1, under the 2.0 it asks for.
    back->SetOwnerDraw_b8p(false);
    top.show();
    const auto faults = paneltest::unreadableCaptions(top);
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front());
}

}  // namespace
