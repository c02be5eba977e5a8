#pragma once
// The web viewer's floating toolbar: address edit, update, edit mode and the
// page-control bar (arrows, lock, scroll bars). Shown it spans the viewer's
// top; hidden it slides left, to a 16-pixel strip (or, in edit mode, to the
// edit button) that brings it back when the pointer enters it. The faded
// strip is all but invisible, which without a compositor only a window that
// is not drawn at all can be: the bar is then hidden and the page's cover
// takes the pointer over the strip. The toolbar
// lives in the viewer beside the proxy, so it stays above the player's page.
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "host/panel/kit/edit.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"

namespace contents {

constexpr int32_t kToolbarHeight = 76;
constexpr int32_t kToolButton = 44;
constexpr int32_t kToolbarStrip = 16;
constexpr int32_t kToolbarDragStart = 16;  // vertical pixels before a press drags

// One tick of the auto-hide timer: the count is kept at 0 while hiding would
// make no sense, else it grows, and the toolbar hides once it passes the
// limit (longer while the operator types an address).
struct AutoHideFacts {
    bool faded = false;          // slid out already
    bool addressEmpty = false;
    bool pageBarVisible = false;
    bool pointerInside = false;
    bool editFocused = false;
};
struct AutoHideStep {
    int32_t count = 0;
    bool hide = false;
};
AutoHideStep autoHideStep(int32_t count, const AutoHideFacts& facts);

// The toolbar's top while a press at pressY is dragged to y; nullopt while the
// pointer has not yet moved far enough. Kept inside the parent.
std::optional<int32_t> toolbarDragTop(int32_t startTop, int32_t pressY, int32_t y, int32_t height,
                                      int32_t parentHeight, bool dragging);

struct WebToolbarActions {
    std::function<void(const QString& address)> update;
    std::function<void()> editButton;
    std::function<void(uint16_t command)> command;  // 708 ... 715
    std::function<bool()> editing;
    std::function<bool()> scrollBarsHidden;
    std::function<QPoint()> pointer;
};

class TWebToolbar {
public:
    enum Arrow { Left, Right, Up, Down };
    TWebToolbar(QWidget* parent, WebToolbarActions actions);
    ~TWebToolbar();

    void Show(int32_t width);
    void Hide(int32_t width, bool editing);
    void Tick();  // the auto-hide timer's step
    // Slid out, the toolbar draws nothing: the proxy's cover takes the pointer
    // over its strip and tells where it stands; there it comes back (true).
    bool PointerAt(QPoint inParent);
    // The strip's place in the parent while slid out.
    QRect strip() const;
    // Above the parent's other children again (the cover laid over the page).
    void raise();
    void ShowPageControl(int32_t proxyWidth);
    void SetAddress(const QString& text);

    bool slidIn() const;
    int32_t checkCount() const { return CtrlBarCheckCount_n32m; }
    bool timerRunning() const { return AutoTimer_tm.isActive(); }
    panel::TPanel& bar() { return *Com_Ctrl_Panel_tc; }
    panel::TPanel& pageBar() { return *Com_WebPageCtrl_Panel_tc; }
    panel::TEdit& address() { return *Com_Addr_Edit_tc; }
    panel::TImage& editButton() { return *Com_Edit_Image_tc; }
    panel::TImage& updateButton() { return *Com_Update_Image_tc; }
    panel::TImage& pageControlButton() { return *Com_WebPageCtrl_Image_tc; }
    panel::TImage& arrow(Arrow a) { return *arrows_[a]; }
    panel::TImage& lockButton() { return *Com_LockPagePos_Image_tc; }
    panel::TImage& scrollBarButton() { return *Com_HideScrollBar_Image_tc; }
    void SetEditPicture(bool editing);

private:
    std::unique_ptr<panel::TImage> button(QWidget* parent, const char* name, int32_t left);
    void layPageControl(int32_t lockGap);
    void bindDrag(panel::TPanel& surface);
    void pressed(QPoint global);
    void moved(QPoint global);
    bool released();  // true when the press ended a drag

    WebToolbarActions actions_;
    QWidget* parent_;
    std::unique_ptr<panel::TPanel> Com_Ctrl_Panel_tc;
    std::unique_ptr<panel::TEdit> Com_Addr_Edit_tc;
    std::unique_ptr<panel::TPanel> Com_WebPageCtrl_Panel_tc;
    std::unique_ptr<panel::TImage> Com_Edit_Image_tc, Com_Update_Image_tc, Com_WebPageCtrl_Image_tc;
    std::array<std::unique_ptr<panel::TImage>, 4> arrows_;
    std::unique_ptr<panel::TImage> Com_LockPagePos_Image_tc, Com_HideScrollBar_Image_tc;
    QTimer AutoTimer_tm;
    int32_t CtrlBarCheckCount_n32m = 0;
    bool Moving_b8m = false;
    bool pressedOn_ = false;
    QPoint MousePoint_rm;
    int32_t pressTop_ = 0;
};

}  // namespace contents
