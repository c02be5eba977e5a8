#include "host/contents/content_cover.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

#include "platform/input_cover.h"

namespace contents {

TContentCover::TContentCover(QWidget& host, QWidget* panel) : host_(&host), panel_(panel) {
    window_ = platform::createInputCover(uint64_t(host.winId()), std::max(1, host.width()), std::max(1, host.height()));
    host.installEventFilter(this);
    if (panel) panel->installEventFilter(this);
}

TContentCover::~TContentCover() {
    if (host_) host_->removeEventFilter(this);
    if (panel_) panel_->removeEventFilter(this);
    platform::destroyInputCover(window_);
}

void TContentCover::setShown(bool shown) {
    shown_ = shown;
    platform::showInputCover(window_, shown);
}

void TContentCover::raise() {
    if (shown_) platform::showInputCover(window_, true);
}

void TContentCover::lower() { platform::lowerInputCover(window_); }

bool TContentCover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        platform::resizeInputCover(window_, host_->width(), host_->height());
    } else if (watched == panel_ && shown_) {
        return forward(event);
    } else if (watched == host_ && !panel_ && shown_ && pointerMoved &&
               (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        pointerMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return false;
}

// The panel's own events of the pointer, while the cover lies, are the host's.
bool TContentCover::forward(QEvent* e) {
    QWidget* to = host_;
    if (!to) return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        const QPointF at = to->mapFromGlobal(m->globalPosition());
        if (pointerMoved && e->type() != QEvent::MouseButtonRelease) pointerMoved(at.toPoint());
        QMouseEvent copy(m->type(), at, m->globalPosition(), m->button(), m->buttons(), m->modifiers());
        QCoreApplication::sendEvent(to, &copy);
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        QWheelEvent copy(to->mapFromGlobal(w->globalPosition()), w->globalPosition(), w->pixelDelta(),
                         w->angleDelta(), w->buttons(), w->modifiers(), w->phase(), w->inverted());
        QCoreApplication::sendEvent(to, &copy);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace contents
