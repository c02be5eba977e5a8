#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "console/controls/combo_box.h"
#include "console/controls/memo.h"
#include "console/controls/scroll_box.h"
#include "testsupport/widget_app.h"

namespace console {
namespace {

TEST(ComboBox, ArrowPictureByState) {
    testsupport::widgetApp();
    QWidget parent;
    TComboBox box(&parent);
    box.resize(120, 24);
    parent.show();
    EXPECT_EQ(box.ArrowPictureName(), "EditArrow_Down_1");
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&box, &enter);
    EXPECT_EQ(box.ArrowPictureName(), "EditArrow_Down_2");
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&box, &down);
    EXPECT_EQ(box.ArrowPictureName(), "EditArrow_Down_3") << "pressed wins over hovered";
    box.hidePopup();
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(&box, &up);
    EXPECT_EQ(box.ArrowPictureName(), "EditArrow_Down_2");
}

TEST(ScrollBox, ShowsItsParentsBackgroundUnderItself) {
    testsupport::widgetApp();
    QWidget form;
    form.resize(200, 200);
    QWidget page(&form);
    page.setGeometry(0, 0, 200, 200);
    page.setAutoFillBackground(true);
    QPalette p = page.palette();
    p.setColor(QPalette::Window, QColor(10, 200, 30));
    page.setPalette(p);
    TScrollBox box(&page);
    box.setGeometry(20, 30, 100, 80);
    // Its own colour differs, so only the parent's painting can give green.
    QPalette own = box.palette();
    own.setColor(QPalette::Window, QColor(0, 0, 255));
    own.setColor(QPalette::Base, QColor(0, 0, 255));
    box.setPalette(own);
    box.viewport()->setPalette(own);
    form.show();
    QImage shot(box.size(), QImage::Format_ARGB32);
    shot.fill(Qt::magenta);
    box.render(&shot);
    EXPECT_EQ(box.Image_tm().size(), QSize(100, 80));
    EXPECT_EQ(shot.pixelColor(50, 40), QColor(10, 200, 30));
    box.SaveBackground();
    EXPECT_EQ(box.Image_BG_tm().pixelColor(99, 79), QColor(10, 200, 30));
}

TEST(Memo, DrawsOnlyTheLinesThatFit) {
    testsupport::widgetApp();
    QWidget parent;
    TMemo memo(&parent);
    const int line = QFontMetrics(memo.font()).height();
    memo.resize(200, line * 2 + line / 2);
    memo.setPlainText("one\ntwo\nthree\nfour");
    parent.show();
    QImage shot(memo.viewport()->size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    {
        QPainter painter(&shot);
        memo.DoDraw(painter);
    }
    auto inked = [&](int top) {
        for (int y = top; y < std::min(shot.height(), top + line); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) != QColor(Qt::white)) return true;
        return false;
    };
    EXPECT_TRUE(inked(0));
    EXPECT_TRUE(inked(line));
    EXPECT_TRUE(inked(2 * line)) << "the third line starts within the height";
}

}  // namespace
}  // namespace console
