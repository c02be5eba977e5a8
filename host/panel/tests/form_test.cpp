/*
 * Shows real forms, sends them mouse input and resizes, and checks the title layout, the closing
 * path, the rounded mask and the limits of dragging. The tests show the form before they read
 * geometry or visibility, because Qt reports a child as visible only under a shown parent.
 * CountingForm adds a counter to the close event so that a click can be traced to it.
 */
#include "host/panel/kit/form.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "host/panel/kit/image.h"
#include "testsupport/widget_app.h"

namespace {

using panel::TForm;

class CountingForm : public TForm {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        // Counted before the base call, which still handles the close; a form merely hidden would
        // leave the count at 0.
        ++closes;
        TForm::closeEvent(event);
    }
};

TEST(FormTitle, LaysOutAroundTheClosePicture) {
    testsupport::widgetApp();
    TForm f;
    f.resize(600, 400);
    f.show();  // a hidden window hears of its size only when shown
    ASSERT_EQ(f.CloseButton_tp()->width(), 32);
    EXPECT_EQ(f.CaptionLabel()->geometry(), QRect(56, 8, 416, 32));
    EXPECT_EQ(f.CloseButton_tp()->geometry(), QRect(568, 0, 32, 32));
    EXPECT_EQ(f.TitleImage()->geometry(), QRect(0, 0, 600, 44));
    EXPECT_EQ(f.TitleHeight_n32p(), 44);
    // At width 600 the caption has 600 - 184 = 416; at 100 the same sum gives -84, which has to
    // become 0.
    f.resize(100, 100);  // narrower than the caption's room: no negative width
    EXPECT_EQ(f.CaptionLabel()->width(), 0);
}

TEST(FormTitle, HiddenTitleHasNoHeightAndNoCloseButton) {
    testsupport::widgetApp();
    TForm f;
    f.resize(300, 200);
    f.show();
    f.SetTitleVisible_b8p(false);
    EXPECT_EQ(f.TitleHeight_n32p(), 0);
    EXPECT_FALSE(f.CloseButton_tp()->isVisible());
    EXPECT_FALSE(f.CaptionLabel()->isVisible());
    f.SetTitleVisible_b8p(true);
    EXPECT_EQ(f.TitleHeight_n32p(), 44);
    EXPECT_TRUE(f.CloseButton_tp()->isVisible());
}

TEST(FormTitle, CaptionShowsOnTheTitle) {
    testsupport::widgetApp();
    TForm f;
    f.SetCaption("Settings");
    EXPECT_EQ(f.Caption(), "Settings");
    EXPECT_EQ(f.windowTitle(), "Settings");
    EXPECT_EQ(f.CaptionLabel()->text(), "Settings");
}

TEST(FormClose, ClickClosesThroughTheCloseEvents) {
    testsupport::widgetApp();
    CountingForm f;
    f.resize(300, 200);
    f.show();
    panel::TImage& close = *f.CloseButton_tp();
    testsupport::pressLeft(close, {10, 10});
    // Read while the button is still held, since the release closes the form.
    EXPECT_EQ(close.Picture().pixelColor(2, 2), QColor(0x9B, 0x0B, 0x17)) << "pressed picture";
    testsupport::releaseLeft(close, {10, 10});
    EXPECT_EQ(f.closes, 1);
    EXPECT_FALSE(f.isVisible());
}

TEST(FormShape, RoundedCornersStayWhenSwitchedOff) {
    testsupport::widgetApp();
    TForm f;
    f.resize(300, 200);
    f.show();
    EXPECT_FALSE(f.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(f.mask().contains(QPoint(299, 199)));
    EXPECT_TRUE(f.mask().contains(QPoint(150, 0)));
    f.SetRoundRect_b8p(false);
    f.resize(320, 200);
    EXPECT_FALSE(f.mask().contains(QPoint(0, 0)));
    // x = 310 lies beyond the 300-pixel width the mask was last made for; a mask rebuilt for 320
    // would contain it.
    EXPECT_FALSE(f.mask().contains(QPoint(310, 100))) << "off: the shape no longer follows the size";
}

// Dragging never takes the form off the desktop (the union of the screens).
TEST(FormDrag, StopsAtTheDesktopEdges) {
    testsupport::widgetApp();
    QRect desktop;
    for (const QScreen* s : QGuiApplication::screens()) desktop = desktop.united(s->geometry());
    TForm f;
    f.resize(300, 200);
    f.move(desktop.left() + 10, desktop.top() + 10);
    f.show();
    QWidget& title = *f.TitleImage();
    testsupport::pressLeft(title, {100, 20});
    testsupport::moveHoldingLeft(title, {100 + 5, 20 + 7});
    // The starting offset of 10, 10 plus the drag of 5, 7.
    EXPECT_EQ(f.pos(), desktop.topLeft() + QPoint(15, 17));
    testsupport::moveHoldingLeft(title, {100 + 100000, 20});
    // left + width is used because QRect::right() lies one pixel short of that edge. The form
    // stops with its own 300 pixels inside.
    EXPECT_EQ(f.x(), desktop.left() + desktop.width() - 300);
    testsupport::moveHoldingLeft(title, {100, 20 - 100000});
    EXPECT_EQ(f.y(), desktop.top());
    testsupport::moveHoldingLeft(title, {100 - 100000, 20 + 100000});
    EXPECT_EQ(f.pos(), QPoint(desktop.left(), desktop.top() + desktop.height() - 200));
    // Without the left button the form stays.
    const QPoint kept = f.pos();
    testsupport::sendMouse(title, QEvent::MouseMove, {300, 50}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(f.pos(), kept);
}

}  // namespace
