#include "host/panel/tiles/view_tile.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <cstdlib>

#include "host/panel/kit/drag_start.h"

namespace panel {

TViewTile::TViewTile(QWidget* owner) : TPanel(owner) {}

void TViewTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        leftDown_ = true;
        if (CanDrag_b8m) MousePoint_rm = event->globalPosition().toPoint();
    }
    TPanel::mousePressEvent(event);
    if (OnItemMouseDown) OnItemMouseDown(*this, *event);
}

void TViewTile::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->globalPosition().toPoint();
    if (CanDrag_b8m && leftDown_ && !dragging_ && (event->buttons() & Qt::LeftButton) &&
        (std::abs(at.x() - MousePoint_rm.x()) > kDragDistance || std::abs(at.y() - MousePoint_rm.y()) > kDragDistance)) {
        dragging_ = true;
        if (DragStarter* starter = dragStarter()) starter->StartDrag(this, false);
    }
    TPanel::mouseMoveEvent(event);
    if (OnItemMouseMove) OnItemMouseMove(*this, *event);
}

void TViewTile::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = leftDown_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    leftDown_ = false;
    if (dragging_) {
        dragging_ = false;
        if (DragStarter* starter = dragStarter()) starter->Finished();
    }
    TPanel::mouseReleaseEvent(event);
    if (OnItemMouseUp) OnItemMouseUp(*this, *event);
    if (click && OnItemClick) OnItemClick(*this);
}

void TViewTile::mouseDoubleClickEvent(QMouseEvent* event) {
    TPanel::mouseDoubleClickEvent(event);
    if (OnItemDblClick) OnItemDblClick(*this);
}

void TViewTile::enterEvent(QEnterEvent* event) {
    TPanel::enterEvent(event);
    if (OnItemMouseEnter) OnItemMouseEnter(*this);
}

void TViewTile::leaveEvent(QEvent* event) {
    TPanel::leaveEvent(event);
    if (OnItemMouseLeave) OnItemMouseLeave(*this);
}

void TViewTile::wheelEvent(QWheelEvent* event) {
    if (OnItemMouseWheel) OnItemMouseWheel(*this, *event);
    else event->ignore();
}

}  // namespace panel
