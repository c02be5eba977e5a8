// The panel's window shapes and colour key, seen in what its parent shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/tcolor.h"
#include "testsupport/widget_app.h"

namespace {

using panel::TPanel;

// Colours are written 0x00BBGGRR, so blue sits in the high byte and red in the low one.
constexpr int32_t kBlue = 0xFF0000;  // the parent
constexpr int32_t kRed = 0x0000FF;   // the panel
constexpr int32_t kGreen = 0x00FF00;

// A red 80 x 40 panel at (10, 10) on a blue 200 x 100 parent.
struct Stage {
    Stage() {
        testsupport::widgetApp();
        parent.resize(200, 100);
        QPalette pal;
        pal.setColor(QPalette::Window, panel::qColorFromTColor(kBlue));
        parent.setPalette(pal);
        parent.setAutoFillBackground(true);
        // Bounds are left, top, right and bottom, so the size is 90 - 10 by 50 - 10.
        p.SetBoundsRect({10, 10, 90, 50});
        p.SetColor(kRed);
        p.show();
        parent.show();
    }
    // In the panel's coordinates.
    int32_t at(QPoint q) { return panel::tColorFromQColor(parent.grab().toImage().pixelColor(q + QPoint(10, 10))); }

    QWidget parent;
    // Declared after parent so that it is destroyed first. The other way round, the parent's
    // destructor would try to delete a child that is a member and not on the heap.
    TPanel p{&parent};
};

TEST(PanelCutCorners, ShowTheParentAtTheCorners) {
    Stage s;
    s.p.SetCutCorner_b8p(true);
    // Each corner loses a triangle with legs of 8 pixels, and the points run clockwise from the
    // left edge. On 80 x 40 the far cuts begin at x 72 and y 32.
    const std::vector<QPoint> outline{{0, 8}, {8, 0}, {72, 0}, {80, 8}, {80, 32}, {72, 40}, {8, 40}, {0, 32}};
    EXPECT_EQ(s.p.Points_arm(), outline);
    for (QPoint corner : {QPoint(1, 1), QPoint(78, 1), QPoint(78, 38), QPoint(1, 38)})
        EXPECT_EQ(s.at(corner), kBlue) << corner.x() << "," << corner.y();
    EXPECT_EQ(s.at({40, 20}), kRed);
    EXPECT_EQ(s.at({40, 0}), kRed);
    s.p.SetWidth(100);  // the cut follows the size
    // Point 3 is the upper end of the right edge, (80, 8) before and (100, 8) at the new width.
    // The pixel (98, 1) then lies in the moved cut.
    EXPECT_EQ(s.p.Points_arm()[3], QPoint(100, 8));
    EXPECT_EQ(s.at({98, 1}), kBlue);
    s.p.SetCutCorner_b8p(false);
    EXPECT_EQ(s.at({1, 1}), kRed);
}

TEST(PanelCutCorners, BorderRunsAlongTheOutline) {
    Stage s;
    s.p.SetBorderColor_n32p(kGreen);
    s.p.SetBorderWidth_n32p(2);
    s.p.SetCutCorner_b8p(true);
    s.p.SetDrawBorder_b8p(true);
    EXPECT_EQ(s.at({40, 0}), kGreen);
    // The cut runs from (0, 8) to (8, 0), where x + y is 8, so a green pixel here shows that the
    // border follows the cut and not the rectangle.
    EXPECT_EQ(s.at({4, 4}), kGreen);  // on the cut's diagonal
    EXPECT_EQ(s.at({40, 20}), kRed);
}

TEST(PanelRoundedShape, StaysAfterOwnerDrawOffUntilCancelled) {
    Stage s;
    s.p.SetFilletRadius_X_n32m(20);
    s.p.SetFilletRadius_Y_n32m(20);
    s.p.SetOwnerDraw_b8p(true);
    EXPECT_FALSE(s.p.mask().contains(QPoint(0, 0)));
    s.p.SetOwnerDraw_b8p(false);
    // An empty mask contains no point either, which is why the pixel is checked as well.
    EXPECT_FALSE(s.p.mask().contains(QPoint(0, 0))) << "switching off must not square the window";
    EXPECT_EQ(s.at({0, 0}), kBlue);
    s.p.CancelRegion();
    // For a QWidget an empty mask means that none is set, so the full rectangle shows again.
    EXPECT_TRUE(s.p.mask().isEmpty());
    EXPECT_EQ(s.at({0, 0}), kRed);
}

TEST(PanelColourKey, CutsTheKeyedFaceAndKeepsTheRest) {
    Stage s;
    s.p.SetBorderColor_n32p(kGreen);
    s.p.SetBorderWidth_n32p(3);
    s.p.SetDrawBorder_b8p(true);
    // The key equals the face colour, so the face drops out and the parent shows through, while
    // the green border, 3 pixels wide, stays.
    s.p.SetTransparentColorValue_n32p(kRed);
    s.p.SetTransparentColor_b8p(true);
    EXPECT_EQ(s.at({40, 20}), kBlue) << "the red face should be keyed out";
    EXPECT_EQ(s.at({1, 20}), kGreen);
    // Alpha off with the key on: still keyed.
    s.p.SetAlphaBlend_b8p(true);
    s.p.SetAlphaBlend_b8p(false);
    EXPECT_EQ(s.at({40, 20}), kBlue);
    // The key is still on but is compared with what is painted now; a face in another colour shows
    // whole.
    s.p.SetColor(0x000080);  // no longer the key
    EXPECT_EQ(s.at({40, 20}), 0x000080);
    s.p.SetColor(kRed);
    s.p.SetTransparentColor_b8p(false);
    EXPECT_EQ(s.at({40, 20}), kRed);
    // Switching the key off leaves its value in place.
    EXPECT_TRUE(s.p.TransparentColorValue_n32p() == kRed);
}

TEST(PanelColourKey, KeyWithinAPictureShape) {
    Stage s;
    s.p.SetCutCorner_b8p(true);
    // Paints the left 40 pixels in the key colour over the red face, so only that half may be cut
    // out: x 20 shows the parent and x 60 the face.
    s.p.OnPaint = [](TPanel&, QPainter& canvas) { canvas.fillRect(0, 0, 40, 40, panel::qColorFromTColor(kGreen)); };
    s.p.SetTransparentColorValue_n32p(kGreen);
    s.p.SetTransparentColor_b8p(true);
    EXPECT_EQ(s.at({20, 20}), kBlue);
    EXPECT_EQ(s.at({60, 20}), kRed);
    EXPECT_EQ(s.at({78, 1}), kBlue) << "the key must not undo the cut corners";
}

TEST(PanelPictureRegion, TransparentRegionStretchesThePicture) {
    Stage s;
    panel::TImage picture;
    // One white and one black pixel, stretched over a panel 80 wide: white covers x 0 to 39 and is
    // cut away as the transparent colour, black keeps x 40 to 79.
    QImage halves(2, 1, QImage::Format_RGB32);
    halves.setPixel(0, 0, 0xFFFFFFFF);
    halves.setPixel(1, 0, 0xFF000000);
    s.p.TransparentRegion(0xFFFFFF, &picture);  // no picture yet
    EXPECT_FALSE(s.p.Region_b8p());
    EXPECT_TRUE(s.p.mask().isEmpty());
    ASSERT_TRUE(picture.SetPicture(halves));
    s.p.TransparentRegion(0xFFFFFF, &picture);
    EXPECT_TRUE(s.p.Region_b8p());
    EXPECT_EQ(s.at({20, 20}), kBlue);
    EXPECT_EQ(s.at({60, 20}), kRed);
    s.p.CancelRegion();
    EXPECT_FALSE(s.p.Region_b8p());
    EXPECT_EQ(s.at({20, 20}), kRed);
}

TEST(PanelPictureRegion, PngRegionKeepsTheOpaquePixels) {
    Stage s;
    // The cast selects the overload that takes an image, since the function also accepts a picture
    // name.
    s.p.PNGRegion(static_cast<const panel::TImage*>(nullptr), 0);
    panel::TImage empty;
    s.p.PNGRegion(&empty, 0);
    EXPECT_TRUE(s.p.mask().isEmpty()) << "no picture must change nothing";
    // The plain close picture: an opaque cross on transparent.
    s.p.PNGRegion(QStringLiteral("Form_Close_KWX_1"), 0);
    EXPECT_EQ(s.at({15, 15}), kRed);
    EXPECT_EQ(s.at({2, 2}), kBlue);
    EXPECT_EQ(s.at({60, 20}), kBlue);
    s.p.PNGRegion(QStringLiteral("NoSuchPicture"), 0);
    EXPECT_EQ(s.at({15, 15}), kRed) << "a missing picture must keep the shape";
}

TEST(PanelEvents, ShowHideAndDestroy) {
    testsupport::widgetApp();
    QWidget parent;
    int shows = 0, hides = 0, destroys = 0;
    {
        TPanel p(&parent);
        p.OnShow = [&](TPanel&) { ++shows; };
        p.OnHide = [&](TPanel&) { ++hides; };
        p.OnDestroy = [&](TPanel&) { ++destroys; };
        parent.show();
        p.show();
        // The panel is already a child when the parent is shown, and the two show calls together
        // must give exactly one OnShow.
        EXPECT_EQ(shows, 1);
        p.hide();
        EXPECT_EQ(hides, 1);
    }
    // The panel's scope has ended, so its destruction has been reported. The counters and the
    // parent are declared outside that block because the callbacks and the panel need them until
    // then.
    EXPECT_EQ(destroys, 1);
}

}  // namespace
