#pragma once
// The host's single drag object: a dragged control (a viewer, a list row, a
// tile) carries a picture of what the desktop shows under it, so the operator
// sees the control move with the cursor. The host installs it as the kit's
// drag starter. The picture comes from the desktop capture; without one
// (headless, or a capture that failed) the drag goes on without a picture.
// Main thread only.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

#include "common/base/rect.h"
#include "host/core/capture/dxgi_capture_rect.h"
#include "host/panel/kit/drag_start.h"

class QDrag;

using panel::kDragControlMimeType;

class TDragControler : public panel::DragStarter {
public:
    struct Links {
        // Desktop pixels of a rectangle; none captured when unset.
        std::function<TCapturedRect(const common::TRect&)> captureRect;
        // Where the pointer stands on the desktop; QCursor's when unset.
        std::function<QPoint()> cursorPos;
        // Runs the drag until it is dropped or given up; QDrag::exec when unset.
        std::function<void(QDrag&)> runDrag;
    };
    explicit TDragControler(Links links);
    ~TDragControler() override;
    TDragControler(const TDragControler&) = delete;
    TDragControler& operator=(const TDragControler&) = delete;

    // Both return when the drag has ended; a drag started while one runs is refused.
    void StartDrag(QWidget* source, bool middle) override;
    void StartDrag(QWidget* source, const QRect& sourceRect) override;
    void Finished() override;

    // The picture of the drag under way, none between drags or when the capture failed.
    const std::optional<QImage>& GetDragImages() const { return picture_; }
    QPoint HotSpot() const { return hotSpot_; }
    // The control carried; nullptr between drags.
    QWidget* Control() const { return control_; }

private:
    void begin(QWidget* source, const QRect& clientRect);
    void run();

    Links links_;
    QPointer<QWidget> control_;
    std::optional<QImage> picture_;
    QPoint hotSpot_;
    bool running_ = false;
};

// A program's drag starter while it lives: the kit's controls drag with a
// picture of the desktop under them, captured from the screen.
class TScreenDragStarter {
public:
    TScreenDragStarter()
        : drag_({[this](const common::TRect& r) { return captureRect_.CaptureRect(r); }, {}, {}}) {
        panel::setDragStarter(&drag_);
    }
    ~TScreenDragStarter() { panel::setDragStarter(nullptr); }
    TScreenDragStarter(const TScreenDragStarter&) = delete;
    TScreenDragStarter& operator=(const TScreenDragStarter&) = delete;

private:
    TDXGICaptureRect captureRect_;
    TDragControler drag_;
};
