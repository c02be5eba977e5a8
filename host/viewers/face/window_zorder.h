#pragma once
// A window's place in the stacking order among its siblings, counted from the
// bottom (0), so that a larger number lies higher; and the moves that place
// one window relative to another.
#include <QWidget>

#include <cstdint>

namespace viewers {

// -1 without a parent.
int32_t GetWindowZOrder(const QWidget* w);
// The sibling directly below (GW_HWNDNEXT) or above (GW_HWNDPREV), or null.
QWidget* siblingBelow(const QWidget* w);
QWidget* siblingAbove(const QWidget* w);
// Places w directly under after.
void InsertWindowAfter(QWidget* w, QWidget* after);

}  // namespace viewers
