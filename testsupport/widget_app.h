#pragma once
// The widget application of the widget tests (one per process, made on first
// use, on Qt's offscreen platform unless one is chosen) and mouse input sent
// to a widget as the window system would deliver it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

#include "testsupport/qt_app.h"

namespace testsupport {

inline QApplication& widgetApp() { return guiApp(); }

// Made before the first case of any binary that includes this header, so that
// no plain QCoreApplication of a non-widget case gets there first when the
// whole binary runs in one process.
class WidgetAppFirst : public ::testing::Environment {
public:
    void SetUp() override { widgetApp(); }
};
inline const bool kWidgetAppFirst = (::testing::AddGlobalTestEnvironment(new WidgetAppFirst), true);

// `at` is in the widget's own coordinates; the global position follows from
// where the widget is on screen.
inline void sendMouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), button, held, modifiers);
    QApplication::sendEvent(&target, &event);
}

inline void pressLeft(QWidget& target, QPoint at) {
    sendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
inline void moveHoldingLeft(QWidget& target, QPoint at) {
    sendMouse(target, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}
inline void releaseLeft(QWidget& target, QPoint at) {
    sendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
inline void clickLeft(QWidget& target, QPoint at) {
    pressLeft(target, at);
    releaseLeft(target, at);
}

// Mouse input at a point of a shown top-level widget, handed to its window as
// the platform hands it over: the window picks the widget under the point
// (passing over those transparent for the mouse), and a move to another
// widget tells the one left and the one entered. Start with routeEnter.
inline void routeEnter(QWidget& topLevel, QPoint at) {
    QEnterEvent event{QPointF(at), QPointF(at), QPointF(topLevel.mapToGlobal(at))};
    QApplication::sendEvent(topLevel.windowHandle(), &event);
}
inline void routeMouse(QWidget& topLevel, QEvent::Type type, QPoint at, Qt::MouseButton button,
                       Qt::MouseButtons held) {
    QMouseEvent event{type, QPointF(at), QPointF(at), QPointF(topLevel.mapToGlobal(at)), button, held,
                      Qt::NoModifier};
    QApplication::sendEvent(topLevel.windowHandle(), &event);
}
inline void routeClick(QWidget& topLevel, QPoint at) {
    routeMouse(topLevel, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    routeMouse(topLevel, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

}  // namespace testsupport
