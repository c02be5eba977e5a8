/*
 * Counts the ticks that find the pointer outside the area while the controller is shown, and hides
 * it when the count passes the limit. Enter events and ticks that find the pointer newly inside
 * both lead to pointerEntered(), which clears the count and shows a hidden controller.
 */
#include "players/media/playctrl/strip_auto_hide.h"

#include <QEvent>
#include <QRect>

namespace playctrl {
namespace {
constexpr uint8_t kTicksOutsideTolerated = 5;
}

TStripAutoHide::TStripAutoHide(QWidget& area, QWidget& controller, std::function<void(bool)> show)
    : QObject(&area), area_(area), controller_(controller), show_(std::move(show)) {
    area_.installEventFilter(this);
    controller_.installEventFilter(this);
}

void TStripAutoHide::setShown(bool shown) {
    if (show_) show_(shown);
    else controller_.setVisible(shown);
}

void TStripAutoHide::tick(QPoint pointer) {
    const QRect onScreen(area_.mapToGlobal(QPoint(0, 0)), area_.size());
    const bool inside = onScreen.contains(pointer);
    const bool entered = inside && !wasInside_;
    // Kept up to date while shown too, so a pointer already resting inside when the strip is
    // hidden does not count as entering.
    wasInside_ = inside;
    if (controller_.isHidden()) {
        // A hidden strip's window may be gone: no enter event tells of the pointer.
        if (entered) pointerEntered();
        return;
    }
    if (inside) {
        leftTicks_ = 0;
        return;
    }
    // Stops at 255, since a wrap to 0 would restart the count if the show callback left the
    // controller visible.
    if (leftTicks_ < UINT8_MAX) ++leftTicks_;
    if (leftTicks_ > kTicksOutsideTolerated) setShown(false);
}

void TStripAutoHide::pointerEntered() {
    leftTicks_ = 0;
    if (controller_.isHidden()) setShown(true);
}

bool TStripAutoHide::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Enter) pointerEntered();
    return false;
}

}  // namespace playctrl
