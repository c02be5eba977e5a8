#pragma once
// TPPTPlayer: a presentation as a looping show of its converted pages, one
// page per slide fitted into the play window. The page view is the cover: a
// left click pages (Shift: back) or closes the functions panel, a right
// release opens the panel and pages, the wheel pages. Consoles page through
// the slide controller (TPPTPageControler) that the sub-controller's console
// window gets, and through the control server (754-756). A PDF keeps no
// slide timings: the show only pages.
#include <QObject>
#include <QPoint>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "players/office/docplayer/ppt_manager_thread.h"

class TLanguageManager;
namespace console {
class TButton;
class TComboBox;
}

namespace docplayer {

class TMainForm;
class TPageView;
class TPPTPageControler;

class TPPTPlayer : public QObject {
public:
    TPPTPlayer(TMainForm& form, TPageView& view, TLanguageManager& language);
    ~TPPTPlayer() override;

    void Play(const std::vector<std::u16string>& titles);
    void StartManager();
    void Stop();
    void Resize();
    void NextPage();
    void PrevPage();
    void GotoPage(int32_t PageIndex_n32i);  // 1-based; below 1 ignored
    int32_t CurrentSlideIndex() const;      // 0-based, -2 without slides
    void Refresh_SlideList();
    void Show_FunctionsPanel(QPoint TopLeft_ri);
    bool Hide_FunctionsPanel();
    void SetControlerParent();
    void CloseControler();
    void Refresh_ControlerSliteList();
    void Refresh_ControlerCurrentSlite();
    void Update_Slide_CurrentIndex(int32_t Index_n32i);
    void ShowObjectCaption();
    // $0467 from the manager thread (see office_messages.h).
    void control(long lParam, long wParam);

    const std::vector<std::u16string>& slideList() const { return entries_; }
    // The entries, each followed by CR LF.
    std::u16string slideListText() const;
    bool functionsPanelVisible() const;
    TPPTPageControler* controler() const { return controler_.get(); }
    TControlerGrant& grant() { return grant_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void selectInList(int index);

    TMainForm& form_;
    TPageView& view_;
    TLanguageManager& language_;
    std::vector<std::u16string> titles_;
    std::vector<std::u16string> entries_;
    QWidget* Functions_Panel_tm = nullptr;
    console::TButton* NextSlide_Buttom_tm = nullptr;
    console::TButton* PreviousSlide_Buttom_tm = nullptr;
    console::TComboBox* List_Slide_ComboBox_tm = nullptr;
    int listTag_ = 0;  // -1: the next change comes from code
    QPoint dragFrom_;
    TControlerGrant grant_;
    std::unique_ptr<TPPTPageControler> controler_;
    std::unique_ptr<TThread_PPTManager> Thread_PPTManager_tc;
};

// The slide controller put into a console window: previous, next, the slide
// list and an invisible slide-view surface that pages on click and wheel.
class TPPTPageControler : public QWidget {
public:
    TPPTPageControler(TPPTPlayer& player, uint32_t parentWindow);
    ~TPPTPageControler() override;
    void Refresh_ControlerSliteList(const std::vector<std::u16string>& entries, int index);
    void Refresh_ControlerCurrentSlite(int index);
    uint32_t ParentHandle_u32m = 0;
    console::TComboBox* list() const { return SlideList_ComboBox_tc; }
    console::TButton* nextButton() const { return NextSlide_Button_tc; }
    console::TButton* previousButton() const { return PreviousSlide_Button_tc; }
    QWidget* slideView() const { return SlideView_Panel_tc; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TPPTPlayer& player_;
    console::TButton* NextSlide_Button_tc = nullptr;
    console::TButton* PreviousSlide_Button_tc = nullptr;
    console::TComboBox* SlideList_ComboBox_tc = nullptr;
    QWidget* SlideView_Panel_tc = nullptr;
    int tag_ = 0;
    class QWindow* parentWindow_ = nullptr;
};

}  // namespace docplayer
