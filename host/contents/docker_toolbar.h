#pragma once
// The docker's slide-in toolbar: one edit button that lifts the cover off the
// docked window. It lives in the viewer beside the docker (a native sibling
// above it), slides out to a 16-pixel strip at the viewer's left edge 3 s
// after it was shown, comes back when the pointer enters that strip, and can
// be dragged up and down once a press has moved 16 pixels. The slid-out strip
// is all but invisible, which without a compositor only an undrawn window
// is: the bar is hidden then, and the docker's cover takes the pointer there.
#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"

class QMouseEvent;
class QWidget;

namespace contents {

constexpr int32_t kDockerToolbarHideMs = 3000;
constexpr int32_t kDockerToolbarColor = 0x00D77800;  // clHighlight
constexpr int32_t kLangEditHint = 1796;
constexpr int32_t kLangUneditHint = 1797;

// The edit button's picture: by whether the cover lies on the window and by
// the button's state (1 normal, 2 under the pointer, 3 pressed).
QString dockerEditPictureName(bool editing);

struct DockerToolbarActions {
    std::function<void()> editToggle;  // a click on the edit button that was no drag
    std::function<bool()> editing;
    std::function<bool()> closed;      // once undocked, no picture is loaded any more
    // The toolbar's presses, releases, clicks and moves without the left
    // button belong to the viewer (OnDockerMouseDown ... in viewer terms).
    std::function<void(QMouseEvent& event, QWidget& from)> mouse;
    std::function<QString(int32_t item)> text;  // language items; empty: no hint text
};

class TDockerToolbar {
public:
    TDockerToolbar(QWidget* viewer, DockerToolbarActions actions);
    ~TDockerToolbar();
    TDockerToolbar(const TDockerToolbar&) = delete;
    TDockerToolbar& operator=(const TDockerToolbar&) = delete;

    void ShowToolBar();
    void HideToolBar();
    // Where the pointer stands over the docked window (viewer coordinates):
    // on the slid-out strip the toolbar comes back (true).
    bool PointerAt(QPoint inViewer);
    // After the viewer's resize: hidden stays hidden, shown is laid out again.
    void RefreshToolBar();
    bool Visible_Toolbar_b8p() const { return CtrlPanel_tm->x() == 0; }
    void SetVisible_Toolbar_b8p(bool shown) { shown ? ShowToolBar() : HideToolBar(); }
    // The edit button's picture and hint follow the edit mode.
    void RefreshEditPicture();
    void stopTimer() { Timer_tm.stop(); }

    bool timerRunning() const { return Timer_tm.isActive(); }
    bool Moving_b8p() const { return Moving_b8m; }
    int32_t hintItem() const;
    panel::TPanel& bar() { return *CtrlPanel_tm; }
    panel::TImage& editButton() { return *Edit_Image_tm; }

private:
    void bindBar();
    void bindEditButton();
    void setEditPicture(int state);
    void pressed(QPoint global);
    void dragTo(QPoint global);
    void tick();

    DockerToolbarActions actions_;
    QWidget* viewer_;
    std::unique_ptr<panel::TPanel> CtrlPanel_tm;
    std::unique_ptr<panel::TImage> Edit_Image_tm;
    QTimer Timer_tm;
    bool Moving_b8m = false;
    bool pressedOn_ = false;
    QPoint MousePoint_rm;
    int32_t pressTop_ = 0;
};

}  // namespace contents
