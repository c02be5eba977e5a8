/*
 * Checks the small logo sign that stands in for a minimised wall: its size, its place, its hover
 * colour and the way back to the wall. The size is tested as a pure function of the logo's
 * dimensions, and the form tests then rely on those sizes. Each form gets a logo and two
 * callbacks, one that supplies the wall rectangle and one that is run to restore the wall.
 * ShowSign and CloseSign switch visibility and the raising state together.
 */
#include "host/core/start/minimised_sign_form.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <string>

#include "host/panel/kit/tcolor.h"
#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {

common::LogoPicture logoOf(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is filled before being encoded.
    image.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {std::vector<uint8_t>(png.begin(), png.end()), uint32_t(width), uint32_t(height)};
}

struct Shape {
    std::string name;
    uint32_t width, height;
    QSize sign;
};

class SignShape : public ::testing::TestWithParam<Shape> {};

TEST_P(SignShape, FollowsTheLogosRatio) {
    const Shape& s = GetParam();
    EXPECT_EQ(minimisedSignSize(s.width, s.height), s.sign);
}

// The shorter side shrinks as the logo gets longer: 100 for a square, 88 below a ratio of two, 64
// from exactly two on. So 199 x 100 gives 88 * 1.99, about 175, by 88, and 200 x 100 drops to 128
// x 64. A zero dimension has no ratio and falls back to the square.
INSTANTIATE_TEST_SUITE_P(Logos, SignShape,
                         ::testing::Values(Shape{"Square", 512, 512, {100, 100}},
                                           Shape{"ThreeToOne", 300, 100, {192, 64}},
                                           Shape{"ThreeToTwo", 150, 100, {132, 88}},
                                           Shape{"JustUnderTwo", 199, 100, {175, 88}},
                                           Shape{"ExactlyTwo", 200, 100, {128, 64}},
                                           Shape{"Portrait", 100, 300, {64, 192}},
                                           Shape{"NoWidth", 0, 100, {100, 100}},
                                           Shape{"NoSize", 0, 0, {100, 100}}),
                         testsupport::RowName{});

struct Corner {
    std::string name;
    viewers::TRect wall;
    QPoint at;  // for a 300 x 100 logo: a 192 x 64 sign
};

class SignPlace : public ::testing::TestWithParam<Corner> {};

TEST_P(SignPlace, StandsInTheTopRightCornerAndHidesAgain) {
    testsupport::widgetApp();
    const Corner& c = GetParam();
    TMinisizeSystemSingForm sign(logoOf(300, 100), {[&] { return c.wall; }, {}});
    sign.ShowSign();
    EXPECT_TRUE(sign.isVisible());
    EXPECT_TRUE(sign.Raising());
    EXPECT_EQ(sign.geometry(), QRect(c.at, QSize(192, 64)));
    EXPECT_EQ(sign.Logo_Image_tc().geometry(), QRect(0, 0, 192, 64));
    sign.CloseSign();
    EXPECT_FALSE(sign.isVisible());
    EXPECT_FALSE(sign.Raising());
}

// The wall's third number is its right edge, not a width: 1000 - 192 - 32 = 776 across and 200 +
// 64 = 264 down. The whole wall gives 3840 - 192 - 32 = 3616 and 64.
INSTANTIATE_TEST_SUITE_P(Walls, SignPlace,
                         ::testing::Values(Corner{"WholeWall", {0, 0, 3840, 2160}, {3616, 64}},
                                           Corner{"LimitRectangle", {100, 200, 1000, 900}, {776, 264}}),
                         testsupport::RowName{});

TEST(MinimisedSign, DoubleClickBringsTheWallBackAndCloses) {
    testsupport::widgetApp();
    int restored = 0;
    TMinisizeSystemSingForm sign(logoOf(100, 100), {[] { return viewers::TRect{0, 0, 1920, 1080}; },
                                                     [&] { ++restored; }});
    sign.ShowSign();
    testsupport::sendMouse(sign, QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(restored, 1);
    EXPECT_FALSE(sign.isVisible());
    EXPECT_FALSE(sign.Raising());
}

TEST(MinimisedSign, TurnsBlackUnderThePointer) {
    testsupport::widgetApp();
    TMinisizeSystemSingForm sign(logoOf(100, 100), {[] { return viewers::TRect{0, 0, 1920, 1080}; }, {}});
    sign.ShowSign();
    // Reads the palette anew at each call, so the same lambda sees the colour before, during and
    // after the hover.
    const auto color = [&] { return panel::tColorFromQColor(sign.palette().color(QPalette::Window)); };
    EXPECT_EQ(color(), 16753715);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&sign, &enter);
    EXPECT_EQ(color(), panel::clBlack);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&sign, &leave);
    EXPECT_EQ(color(), 16753715);
}

TEST(MinimisedSign, ALogoThatDoesNotDecodeStillShowsTheSign) {
    testsupport::widgetApp();
    // The bytes hold no picture, but the stated 300 x 100 still decides the size, so the sign
    // comes out at 192 x 64.
    common::LogoPicture broken{{0x89, 'P', 'N', 'G', 1, 2, 3}, 300, 100};
    TMinisizeSystemSingForm sign(broken, {[] { return viewers::TRect{0, 0, 1920, 1080}; }, {}});
    sign.ShowSign();
    EXPECT_TRUE(sign.isVisible());
    EXPECT_EQ(sign.size(), QSize(192, 64));
}

}  // namespace
