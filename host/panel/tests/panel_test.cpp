/*
 * Checks how a panel renders over its parent, how it takes part in hit testing and stacking, when
 * it gets a native window and which mouse gestures it reports as clicks. Rendering and clicks are
 * table-driven: each row builds a fresh parent and panel, applies its settings or events, and
 * compares pixels or callback counts. Pixels come from a grab of the parent, so whatever the panel
 * leaves uncovered shows up blue. The native case changes a process-wide setting and must put it
 * back for the cases after it.
 */
#include "host/panel/kit/panel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>

#include <string>
#include <vector>

#include "host/panel/kit/tcolor.h"
#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {

using panel::TPanel;

constexpr int32_t kBlue = 0x00FF0000;    // the parent behind the panel
constexpr int32_t kRed = 0x000000FF;
constexpr int32_t kGreen = 0x0000FF00;
constexpr QPoint kPanelAt{10, 10};        // a 100 x 60 panel on a 200 x 100 parent

struct Probe {
    QPoint at;        // in the panel's coordinates
    int32_t color;    // 0x00BBGGRR as it should come out
};

// The defaults describe a plain opaque panel, so a row names only what differs. Designated
// initialisers must follow the order of these fields, so moving a field means reordering the rows
// too.
struct Look {
    std::string name;
    bool drawBorder = false;
    int32_t borderWidth = 1;
    bool alphaBlend = false;
    uint8_t alphaValue = 255;
    bool ownerDraw = false;
    int32_t fillet = 0;
    std::vector<Probe> probes;
};

class PanelLook : public ::testing::TestWithParam<Look> {};

// Half red over blue, as 0x00BBGGRR.
int32_t blended(int32_t over, int32_t under, int alpha) {
    const QColor a = panel::qColorFromTColor(over), b = panel::qColorFromTColor(under);
    // Alpha runs from 0, all under, to 255, all over, and the division drops the remainder. Red
    // over blue at 128 gives red 128 and blue 127, that is 0x007F0080.
    auto mix = [&](int x, int y) { return (x * alpha + y * (255 - alpha)) / 255; };
    return panel::tColorFromQColor(QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue())));
}

// Three steps per channel leave room for blending that rounds differently from blended(). The
// colours compared here lie much further apart, so a wrong one still fails.
bool near(int32_t got, int32_t want) {
    const QColor g = panel::qColorFromTColor(got), w = panel::qColorFromTColor(want);
    return std::abs(g.red() - w.red()) <= 3 && std::abs(g.green() - w.green()) <= 3 && std::abs(g.blue() - w.blue()) <= 3;
}

TEST_P(PanelLook, RendersOverItsParent) {
    testsupport::widgetApp();
    const Look& look = GetParam();
    QWidget parent;
    parent.resize(200, 100);
    QPalette pal;
    pal.setColor(QPalette::Window, panel::qColorFromTColor(kBlue));
    parent.setPalette(pal);
    parent.setAutoFillBackground(true);
    TPanel p(&parent);
    // Bounds take the right and bottom edges, so the size is added to the origin, which gives {10,
    // 10, 110, 70}.
    p.SetBoundsRect({kPanelAt.x(), kPanelAt.y(), kPanelAt.x() + 100, kPanelAt.y() + 60});
    p.SetColor(kRed);
    p.SetBorderColor_n32p(kGreen);
    // Every setting is applied in every row, even when its switch is off. That lets a row show
    // that a border width without drawing, or an alpha value without blending, has no effect.
    p.SetBorderWidth_n32p(look.borderWidth);
    p.SetDrawBorder_b8p(look.drawBorder);
    p.SetAlphaBlend_b8p(look.alphaBlend);
    p.SetAlphaBlendValue_u8p(look.alphaValue);
    p.SetOwnerDraw_b8p(look.ownerDraw);
    p.SetFilletRadius_X_n32m(look.fillet);
    p.SetFilletRadius_Y_n32m(look.fillet);
    p.show();
    parent.show();
    const QImage image = parent.grab().toImage();
    for (const Probe& probe : look.probes) {
        const int32_t got = panel::tColorFromQColor(image.pixelColor(kPanelAt + probe.at));
        EXPECT_TRUE(near(got, probe.color)) << "at " << probe.at.x() << "," << probe.at.y() << " got " << std::hex
                                            << got << " want " << probe.color;
    }
}

// The border lies inside the panel: 3 wide on 100 x 60, it covers x 0 to 2 and 97 to 99, so probes
// sit on both sides of the change, at 2 and 3 and at 96 and 97. A fillet of 20 uncovers the
// corners only together with ownerDraw, and the middles of the edges stay covered.
INSTANTIATE_TEST_SUITE_P(
    Looks, PanelLook,
    ::testing::Values(
        Look{.name = "PlainFillsAll", .probes = {{{0, 0}, kRed}, {{50, 30}, kRed}, {{99, 59}, kRed}}},
        Look{.name = "BorderInsideEdges",
             .drawBorder = true,
             .borderWidth = 3,
             .probes = {{{0, 0}, kGreen}, {{2, 30}, kGreen}, {{3, 30}, kRed}, {{97, 30}, kGreen},
                        {{96, 30}, kRed}, {{50, 2}, kGreen}, {{50, 3}, kRed}, {{50, 57}, kGreen}}},
        Look{.name = "BorderWidthWithoutDrawingIsNoBorder",
             .borderWidth = 3,
             .probes = {{{0, 0}, kRed}, {{2, 30}, kRed}}},
        Look{.name = "AlphaBlendsWithParent",
             .alphaBlend = true,
             .alphaValue = 128,
             .probes = {{{50, 30}, blended(kRed, kBlue, 128)}, {{0, 0}, blended(kRed, kBlue, 128)}}},
        Look{.name = "AlphaValueUnusedWhileBlendingOff",
             .alphaValue = 60,
             .probes = {{{50, 30}, kRed}}},
        Look{.name = "FilletShowsParentInCorners",
             .ownerDraw = true,
             .fillet = 20,
             .probes = {{{0, 0}, kBlue}, {{99, 59}, kBlue}, {{99, 0}, kBlue}, {{50, 0}, kRed}, {{0, 30}, kRed},
                        {{50, 30}, kRed}}},
        Look{.name = "FilletIgnoredWithoutOwnerDraw",
             .fillet = 20,
             .probes = {{{0, 0}, kRed}, {{99, 59}, kRed}}},
        Look{.name = "FilletWithBorder",
             .drawBorder = true,
             .borderWidth = 4,
             .ownerDraw = true,
             .fillet = 20,
             .probes = {{{0, 0}, kBlue}, {{50, 1}, kGreen}, {{50, 30}, kRed}}}),
    testsupport::RowName{});

TEST(Panel, DisabledLetsTheMouseThroughToWhatLiesBelow) {
    testsupport::widgetApp();
    QWidget parent;
    parent.resize(200, 100);
    TPanel below(&parent), above(&parent);
    below.SetBoundsRect({0, 0, 100, 100});
    above.SetBoundsRect({50, 0, 150, 100});
    below.show();
    above.show();
    parent.show();
    // The panels overlap from x 50 to 99. At 75 the upper one is hit while enabled and the lower
    // one once it is disabled. At 125 there is nothing beneath, and childAt gives nullptr when
    // only the parent itself is there.
    EXPECT_EQ(parent.childAt(75, 50), &above);
    above.SetEnabled(false);
    EXPECT_EQ(parent.childAt(75, 50), &below);
    EXPECT_EQ(parent.childAt(125, 50), nullptr);
    above.SetEnabled(true);
    EXPECT_EQ(parent.childAt(125, 50), &above);
}

TEST(Panel, StacksByBringToFrontAndSendToBack) {
    testsupport::widgetApp();
    QWidget parent;
    parent.resize(200, 100);
    TPanel first(&parent), second(&parent);
    first.SetBoundsRect({0, 0, 100, 100});
    second.SetBoundsRect({0, 0, 100, 100});
    first.show();
    second.show();
    parent.show();
    // Siblings stack in the order they are created, so the second starts on top.
    EXPECT_EQ(parent.childAt(50, 50), &second);
    first.BringToFront();
    EXPECT_EQ(parent.childAt(50, 50), &first);
    first.SendToBack();
    EXPECT_EQ(parent.childAt(50, 50), &second);
}

// A native panel turns the widgets around it native as well; a console's
// plain panels leave them plain, so a see-through widget beside them shows
// what its parent paints instead of the screen beneath.
TEST(Panel, NativeOnlyWhileThePanelsAreNative) {
    testsupport::widgetApp();
    for (const bool native : {true, false}) {
        // Set before the widgets of this pass are built, so the panel finds the setting in place
        // from its construction on.
        panel::SetNativePanels(native);
        QWidget top;
        top.resize(200, 100);
        // These three belong to top through Qt's parent chain and go with it at the end of each
        // pass.
        auto* holder = new QWidget(&top);
        auto* made = new TPanel(holder);
        auto* beside = new QWidget(holder);
        made->show();
        beside->show();
        top.show();
        // Asks internalWinId() because winId() would itself create a native window and so change
        // what is being checked.
        EXPECT_EQ(made->internalWinId() != 0, native) << native;
        EXPECT_EQ(beside->internalWinId() != 0, native) << native;
    }
    // The setting outlives this case, and the loop leaves it at false.
    panel::SetNativePanels(true);
}

struct ClickCase {
    std::string name;
    Qt::MouseButton button;
    // In the panel's coordinates. The panel is 50 x 50, so {80, 20} lies outside it on the right.
    QPoint releaseAt;
    int clicks;
};

class PanelClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(PanelClick, CountsOnlyALeftPressReleasedOnThePanel) {
    testsupport::widgetApp();
    const ClickCase& c = GetParam();
    QWidget parent;
    parent.resize(200, 100);
    TPanel p(&parent);
    p.SetBoundsRect({0, 0, 50, 50});
    p.show();
    parent.show();
    int downs = 0, ups = 0, clicks = 0;
    // Adds 1 only when the sender handed to the callback is this very panel, so a wrong sender
    // shows up as a missing count.
    p.OnMouseDown = [&](TPanel& s, QMouseEvent&) { downs += &s == &p; };
    p.OnMouseUp = [&](TPanel& s, QMouseEvent&) { ups += &s == &p; };
    p.OnClick = [&](TPanel& s) { clicks += &s == &p; };
    testsupport::sendMouse(p, QEvent::MouseButtonPress, {10, 10}, c.button, c.button);
    // The last argument holds the buttons still down: the pressed one during the press, none once
    // it is released.
    testsupport::sendMouse(p, QEvent::MouseButtonRelease, c.releaseAt, c.button, Qt::NoButton);
    EXPECT_EQ(downs, 1);
    // Down and up are reported in all three rows, even for a release outside; only the click
    // depends on the button and the place.
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Clicks, PanelClick,
                         ::testing::Values(ClickCase{"LeftInside", Qt::LeftButton, {20, 20}, 1},
                                           ClickCase{"LeftReleasedOutside", Qt::LeftButton, {80, 20}, 0},
                                           ClickCase{"RightInside", Qt::RightButton, {20, 20}, 0}),
                         testsupport::RowName{});

}  // namespace
