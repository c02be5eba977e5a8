#pragma once
// What every item of the consoles' lists hands its owner, checked the same
// way for each kind of item: the mouse with the item as sender, a finger's
// move only while it presses, a hover face unless selected, resizes and the
// end of a drag.
#include <gtest/gtest.h>

#include <QCursor>
#include <QEnterEvent>
#include <QImage>
#include <QPointingDevice>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

#include "testsupport/widget_app.h"

namespace console_test {

// The item's face compared by its pixels, whatever their format.
inline QImage pixels(const QImage& picture) { return picture.convertToFormat(QImage::Format_ARGB32); }

template <class Item>
void expectItemEvents(Item& item, QPoint inside, const std::function<QImage()>& shownFace, const QImage& normal,
                      const QImage& hovered, const QImage& selected) {
    const auto face = [&] { return pixels(shownFace()); };
    std::vector<std::string> seen;
    auto note = [&](Item& sender, const char* what) {
        EXPECT_EQ(&sender, &item) << what;
        seen.emplace_back(what);
    };
    item.OnMouseDown_fm = [&](Item& s, QMouseEvent&) { note(s, "down"); };
    item.OnMouseUp_fm = [&](Item& s, QMouseEvent&) { note(s, "up"); };
    item.OnMouseMove_fm = [&](Item& s, QMouseEvent&) { note(s, "move"); };
    item.OnClick_fm = [&](Item& s) { note(s, "click"); };
    item.OnDblClick_fm = [&](Item& s) { note(s, "double"); };
    item.OnMouseWheel_fm = [&](Item& s, QWheelEvent&) { note(s, "wheel"); };
    item.OnMouseEnter_fm = [&](Item& s) { note(s, "enter"); };
    item.OnMouseLeave_fm = [&](Item& s) { note(s, "leave"); };
    item.OnResize_fm = [&](Item& s) { note(s, "resize"); };
    item.OnEndDrag_fm = [&](Item& s, bool dropped) { note(s, dropped ? "dropped" : "not dropped"); };
    // Away from the cursor, so that a leave counts.
    item.move(QCursor::pos() + QPoint(400, 400));
    item.show();
    seen.clear();  // a first show brings the pending resize

    testsupport::pressLeft(item, inside);
    EXPECT_TRUE(item.MouseDowning_b8m());
    testsupport::moveHoldingLeft(item, inside + QPoint(2, 2));
    testsupport::releaseLeft(item, inside + QPoint(2, 2));
    EXPECT_FALSE(item.MouseDowning_b8m());
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "move", "up", "click"}));

    seen.clear();
    const QPointingDevice finger("finger", 77, QInputDevice::DeviceType::TouchScreen,
                                 QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    auto touchMove = [&](Qt::MouseButtons held) {
        QMouseEvent e(QEvent::MouseMove, QPointF(inside), QPointF(item.mapToGlobal(inside)), Qt::NoButton, held,
                      Qt::NoModifier, &finger);
        QApplication::sendEvent(&item, &e);
    };
    touchMove(Qt::NoButton);
    EXPECT_TRUE(seen.empty()) << "a finger passing over the list is no move";
    testsupport::pressLeft(item, inside);
    touchMove(Qt::LeftButton);
    testsupport::releaseLeft(item, inside);
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "move", "up", "click"}));

    seen.clear();
    testsupport::sendMouse(item, QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
    QWheelEvent wheel(QPointF(inside), QPointF(item.mapToGlobal(inside)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&item, &wheel);
    EXPECT_EQ(seen, (std::vector<std::string>{"double", "wheel"}));

    seen.clear();
    auto enter = [&] {
        const QPointF local = inside;
        QEnterEvent e(local, local, item.mapToGlobal(local));
        QApplication::sendEvent(&item, &e);
    };
    auto leave = [&] {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(&item, &e);
    };
    EXPECT_EQ(face(), pixels(normal));
    enter();
    EXPECT_TRUE(item.MouseEntered_b8m());
    EXPECT_EQ(face(), pixels(hovered));
    enter();
    leave();
    EXPECT_FALSE(item.MouseEntered_b8m());
    EXPECT_EQ(face(), pixels(normal));
    item.SetSelected_b8p(true);
    enter();
    EXPECT_EQ(face(), pixels(selected)) << "a selected item keeps its face";
    leave();
    EXPECT_EQ(face(), pixels(selected));
    item.SetSelected_b8p(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "leave", "enter", "leave"}));

    seen.clear();
    item.resize(item.width() + 10, item.height());
    item.EndDrag(true);
    item.EndDrag(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"resize", "dropped", "not dropped"}));
    item.hide();
}

}  // namespace console_test
