#pragma once
// The page controller a console's operator works through: the page's URL,
// nine buttons (refresh, move, zoom, lock, scroll bars) and a surface to drag
// and wheel the page, laid out from the size of a window of the local
// sub-controller and put into that window. Every action runs the page steps
// of the main form.
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

namespace console {
class TButton;
class TEdit;
}  // namespace console
namespace panel {
class TPanel;
}

namespace webplayer {

class TMainForm;

class TWEBPageControler {
public:
    enum EButton { Refresh, LeftMove, RightMove, UpMove, DownMove, ZoomIn, ZoomOut, LockPage, ScrollBar, kButtons };
    explicit TWEBPageControler(TMainForm& form);
    ~TWEBPageControler();

    // Non-zero: builds the controls for that window's client size and moves
    // them into it; 0 frees them.
    void SetParentHandle(uint32_t handle);
    uint32_t ParentHandle() const { return ParentHandle_u32m; }
    void SetURL(const QString& url);

    QWidget* surface() const { return window_.get(); }
    console::TEdit* edit() const { return URL_Edit_tc; }
    console::TButton* button(EButton b) const { return buttons_[b]; }
    panel::TPanel* pageView() const { return Controler_PageView_Panel_tc; }

private:
    void build(int w, int h);
    void bindButtons();
    void bindPageView();

    TMainForm& form_;
    uint32_t ParentHandle_u32m = 0;
    std::unique_ptr<QWidget> window_;  // the one Qt window inside the foreign one
    console::TEdit* URL_Edit_tc = nullptr;
    std::array<console::TButton*, kButtons> buttons_{};
    panel::TPanel* Controler_PageView_Panel_tc = nullptr;
    QPoint MousePoint_rm;
};

}  // namespace webplayer
