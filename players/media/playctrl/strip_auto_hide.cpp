#include "players/media/playctrl/strip_auto_hide.h"

#include <QEvent>
#include <QRect>

namespace playctrl {
namespace {
constexpr uint8_t kTicksOutsideTolerated = 5;
}

TStripAutoHide::TStripAutoHide(QWidget& area, QWidget& controller)
    : QObject(&area), area_(area), controller_(controller) {
    area_.installEventFilter(this);
    controller_.installEventFilter(this);
}

void TStripAutoHide::tick(QPoint pointer) {
    const QRect onScreen(area_.mapToGlobal(QPoint(0, 0)), area_.size());
    if (onScreen.contains(pointer)) {
        leftTicks_ = 0;
        return;
    }
    if (leftTicks_ < UINT8_MAX) ++leftTicks_;
    if (leftTicks_ > kTicksOutsideTolerated) controller_.hide();
}

void TStripAutoHide::pointerEntered() {
    leftTicks_ = 0;
    if (controller_.isHidden()) controller_.show();
}

bool TStripAutoHide::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Enter) pointerEntered();
    return false;
}

}  // namespace playctrl
