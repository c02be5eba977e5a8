#include "host/core/devices/drag_controler.h"

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPixmap>

#include "platform/log.h"

namespace {
const platform::Log gLog("drag");

QPoint middleOf(const QRect& r) { return {r.width() / 2, r.height() / 2}; }
}  // namespace

TDragControler::TDragControler(Links links) : links_(std::move(links)) {
    if (!links_.cursorPos) links_.cursorPos = [] { return QCursor::pos(); };
    if (!links_.runDrag) links_.runDrag = [](QDrag& drag) { drag.exec(Qt::CopyAction | Qt::MoveAction); };
}

TDragControler::~TDragControler() { Finished(); }

void TDragControler::StartDrag(QWidget* source, bool middle) {
    if (!source || running_) return;
    const QRect whole = source->rect();
    begin(source, whole);
    hotSpot_ = middle ? middleOf(whole) : source->mapFromGlobal(links_.cursorPos());
    run();
}

void TDragControler::StartDrag(QWidget* source, const QRect& sourceRect) {
    if (!source || running_) return;
    begin(source, sourceRect);
    const QPoint cursor = source->mapFromGlobal(links_.cursorPos());
    hotSpot_ = sourceRect.contains(cursor) ? cursor - sourceRect.topLeft() : middleOf(sourceRect);
    run();
}

void TDragControler::begin(QWidget* source, const QRect& clientRect) {
    Finished();
    control_ = source;
    const QPoint topLeft = source->mapToGlobal(clientRect.topLeft());
    const common::TRect onDesktop{topLeft.x(), topLeft.y(), topLeft.x() + clientRect.width(),
                                  topLeft.y() + clientRect.height()};
    if (!links_.captureRect) return;
    TCapturedRect captured = links_.captureRect(onDesktop);
    if (captured.Bitmap) {
        picture_ = std::move(captured.Bitmap);
    } else if (captured.Result != ECaptureResult::NoDisplay) {
        gLog.warnEvery(std::chrono::seconds(60), "drag of %s without picture: %s",
                       source->objectName().toStdString().c_str(), describe(captured.Result));
    }
}

void TDragControler::run() {
    // Parented to the source: Qt reports it as the drop's source to the target.
    // It goes with the source should a row or tile be deleted during the drag.
    QPointer<QDrag> drag = new QDrag(control_.data());
    auto* mime = new QMimeData;
    mime->setData(kDragControlMimeType, control_->objectName().toUtf8());
    drag->setMimeData(mime);
    if (picture_) drag->setPixmap(QPixmap::fromImage(*picture_));
    drag->setHotSpot(hotSpot_);
    running_ = true;
    links_.runDrag(*drag);
    running_ = false;
    if (drag) drag->deleteLater();
    Finished();
}

void TDragControler::Finished() {
    control_ = nullptr;
    picture_.reset();
    hotSpot_ = {};
}
