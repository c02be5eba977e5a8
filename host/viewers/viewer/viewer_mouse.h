#pragma once
// A mouse event as the viewer engine's handlers take it: which button, the
// modifier keys and the point in the sender's client coordinates.
#include <QWidget>

#include <functional>

#include "host/viewers/geometry/rect.h"

namespace viewers {

struct MouseInfo {
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;  // held during the event
    Qt::KeyboardModifiers shift;
    TPoint at;
    int wheelDelta = 0;
};

using NotifyEvent = std::function<void(QWidget* sender)>;
using MouseEvent = std::function<void(QWidget* sender, const MouseInfo&)>;

}  // namespace viewers
