/*
 * Exercises the modal message box through its real widgets: how it is answered, how it lays itself
 * out and how it follows a drag. Each parameterised test takes a row with the input and the
 * expected outcome, builds a box against the same wall rectangle and reads the result back from
 * the form. Answers have to be queued before the box opens modally, since that call blocks, while
 * the layout and drag tests use a plain show() and inspect the geometry directly.
 */
#include "host/core/start/message_box_form.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>

#include <functional>
#include <string>

#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {

constexpr viewers::TRect kWall{0, 0, 1920, 1080};

struct Answer {
    std::string name;
    uint8_t kind;
    std::function<void(TMessageBoxForm&)> answer;
    int32_t result;
};

class MessageBoxAnswer : public ::testing::TestWithParam<Answer> {};

TEST_P(MessageBoxAnswer, ShowsItsTextAndReturnsTheButtonPressed) {
    testsupport::widgetApp();
    const Answer& a = GetParam();
    TMessageBoxForm box(QStringLiteral("Cases are cycling"), QStringLiteral("Split"), nullptr, kWall);
    box.SetKind_u8p(a.kind);
    bool seenShown = false;
    // ShowModal blocks until the box is answered, so the answer is queued first and runs from the
    // modal event loop. With the box as context object, the call is dropped if the box is
    // destroyed before the timer fires.
    QTimer::singleShot(0, &box, [&] {
        // Visibility is read before answering, because the answer ends the modal run.
        seenShown = box.isVisible() && box.Info_Label_tc().isVisible();
        a.answer(box);
    });
    EXPECT_EQ(box.ShowModal(), a.result);
    EXPECT_TRUE(seenShown);
    EXPECT_EQ(box.Info_Label_tc().text(), QStringLiteral("Cases are cycling"));
}

void clickButton(QPushButton& b) { testsupport::clickLeft(b, b.rect().center()); }
void pressEscape(TMessageBoxForm& box) {
    // Sent straight to the box, so the test does not depend on which window has the keyboard
    // focus.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &key);
}

// The Escape row uses the kind without a Cancel button: the box still has to return mrCancel, not
// the result of its one visible button.
INSTANTIATE_TEST_SUITE_P(
    Answers, MessageBoxAnswer,
    ::testing::Values(
        Answer{"OkOfTwo", TMessageBoxForm::KindOkCancel, [](TMessageBoxForm& b) { clickButton(b.OK_Button_tc()); },
               TMessageBoxForm::mrOk},
        Answer{"CancelOfTwo", TMessageBoxForm::KindOkCancel,
               [](TMessageBoxForm& b) { clickButton(b.Cancel_Button_tc()); }, TMessageBoxForm::mrCancel},
        Answer{"OkAlone", TMessageBoxForm::KindOk, [](TMessageBoxForm& b) { clickButton(b.OK_Button_tc()); },
               TMessageBoxForm::mrOk},
        Answer{"EscapeCountsAsCancel", TMessageBoxForm::KindOk, pressEscape, TMessageBoxForm::mrCancel}),
    testsupport::RowName{});

struct Layout {
    std::string name;
    uint8_t kind;
    bool cancelShown;
};

class MessageBoxLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(MessageBoxLayout, PlacesTheButtonsUnderTheText) {
    testsupport::widgetApp();
    const Layout& l = GetParam();
    TMessageBoxForm box(QStringLiteral("A text long enough to wrap onto a second line of the box, and a third"), {},
                        nullptr, kWall);
    box.SetKind_u8p(l.kind);
    box.show();
    const QRect label = box.Info_Label_tc().geometry();
    const QRect ok = box.OK_Button_tc().geometry();
    const QRect cancel = box.Cancel_Button_tc().geometry();
    EXPECT_EQ(label.topLeft(), QPoint(24, 24));
    EXPECT_EQ(box.width(), label.width() + 48);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A label at top 24 with
    // height 40 has bottom 63, so the button starts at 63 + 1 + 16 = 80.
    EXPECT_EQ(ok.top(), label.bottom() + 1 + 16);
    EXPECT_EQ(box.height(), ok.bottom() + 1 + 24);
    EXPECT_EQ(box.Cancel_Button_tc().isVisible(), l.cancelShown);
    if (l.cancelShown) {
        EXPECT_EQ(cancel.left(), ok.right() + 1 + 16);
        // Equal space left and right: in a box 300 wide, a pair covering 50 to 249 leaves 50 on
        // the left and 300 - 1 - 249 = 50 on the right.
        EXPECT_EQ(ok.left(), box.width() - 1 - cancel.right());  // the pair is centred
    } else {
        EXPECT_EQ(ok.left(), box.width() - 1 - ok.right());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessageBoxLayout,
                         ::testing::Values(Layout{"OkAndCancel", TMessageBoxForm::KindOkCancel, true},
                                           Layout{"OkOnly", TMessageBoxForm::KindOk, false}),
                         testsupport::RowName{});

struct Travel {
    std::string name;
    QPoint by;
    bool onLabel;
    // Takes the box because the clamped positions depend on its size, which is known only once it
    // has been laid out.
    std::function<QPoint(const TMessageBoxForm&)> endsAt;
};

class MessageBoxDrag : public ::testing::TestWithParam<Travel> {};

TEST_P(MessageBoxDrag, FollowsThePointerButStaysOnTheWallAtRightAndBottom) {
    testsupport::widgetApp();
    const Travel& t = GetParam();
    TMessageBoxForm box(QStringLiteral("Drag me"), {}, nullptr, kWall);
    box.show();
    box.SetLeft(300);
    box.SetTop(200);
    // Both branches must yield a QWidget reference, as a label and the form share no closer type
    // to pick from.
    QWidget& grabbed = t.onLabel ? const_cast<QLabel&>(box.Info_Label_tc()) : static_cast<QWidget&>(box);
    const QPoint start = t.onLabel ? grabbed.rect().center() : QPoint(4, 4);
    testsupport::pressLeft(grabbed, start);
    testsupport::moveHoldingLeft(grabbed, start + t.by);
    EXPECT_EQ(box.pos(), t.endsAt(box));
}

// Only the right and bottom edges stop the box. Moving by 3000 from left 300 ends at 1920 minus
// the box width, while moving by -900 really reaches 300 - 900 = -600.
INSTANTIATE_TEST_SUITE_P(
    Drags, MessageBoxDrag,
    ::testing::Values(Travel{"Within", {50, 40}, false, [](auto&) { return QPoint(350, 240); }},
                      Travel{"ByTheLabel", {-20, 10}, true, [](auto&) { return QPoint(280, 210); }},
                      Travel{"PastTheRight", {3000, 0}, false,
                             [](auto& b) { return QPoint(1920 - b.width(), 200); }},
                      Travel{"PastTheBottom", {0, 3000}, false,
                             [](auto& b) { return QPoint(300, 1080 - b.height()); }},
                      Travel{"PastTheLeftUnlimited", {-900, 0}, false, [](auto&) { return QPoint(-600, 200); }},
                      Travel{"PastTheTopUnlimited", {0, -700}, false, [](auto&) { return QPoint(300, -500); }}),
    testsupport::RowName{});

TEST(MessageBox, MovesWithoutTheLeftButtonDoNothing) {
    testsupport::widgetApp();
    TMessageBoxForm box(QStringLiteral("Stay"), {}, nullptr, kWall);
    box.show();
    box.SetLeft(300);
    box.SetTop(200);
    testsupport::sendMouse(box, QEvent::MouseButtonPress, {4, 4}, Qt::RightButton, Qt::RightButton);
    // A move has no button of its own; the held one is passed in the last argument, and here that
    // is the right button.
    testsupport::sendMouse(box, QEvent::MouseMove, {40, 40}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(box.pos(), QPoint(300, 200));
}

}  // namespace
