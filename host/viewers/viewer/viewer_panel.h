#pragma once
// The base of every viewer: a native child window (players draw into it and
// outside windows are docked into it by its window id) that reports its
// mouse, key, focus, visibility and copy-data events.
#include <QWidget>

#include <functional>

#include "host/viewers/viewer/viewer_mouse.h"

namespace platform {
class CopyDataEvent;
}

namespace viewers {

class TViewerPanel : public QWidget {
public:
    using WheelEvent = std::function<void(QWidget* sender, Qt::KeyboardModifiers shift, bool& handled, TPoint at)>;
    struct PanelEvents {
        NotifyEvent OnShow_fm, OnHide_fm, OnPaint_fm, OnMouseLeave_fm, OnMouseEnter_fm;
        WheelEvent OnMouseWheelDown_fm, OnMouseWheelUp_fm;  // middle button pressed / released
        NotifyEvent OnSetFocus_fm;
        std::function<void(QWidget* sender, const platform::CopyDataEvent&)> OnWMCopyDataEvent_fm;
    };

    explicit TViewerPanel(QWidget* parent);

    PanelEvents& panelEvents() { return panelEvents_; }
    void* Data = nullptr;
    void* DataEx = nullptr;

    // Sets the panel's colour (COLORREF).
    void setPanelColor(int32_t colorRef);
    int32_t panelColor() const { return color_; }

protected:
    // What the derived viewer does with each event, before the panel's own
    // wheel events are raised.
    virtual void handleMouseDown(const MouseInfo&) {}
    virtual void handleMouseUp(const MouseInfo&) {}
    virtual void handleMouseMove(const MouseInfo&) {}
    virtual void handleClick() {}
    virtual void handleDblClick() {}
    virtual void handleWheel(const MouseInfo&) {}
    virtual void handleKey(int event, int key, Qt::KeyboardModifiers shift) { (void)event, (void)key, (void)shift; }

    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    PanelEvents panelEvents_;
    int32_t color_ = 0;
    Qt::MouseButton pressed_ = Qt::NoButton;
};

}  // namespace viewers
