#pragma once
// The operator's panel on the wall PC: a borderless window floating over the
// wall. Its left column holds the system images and the group bars; a bar's
// click shows that bar's page in the right column. Made once, hidden; close
// hides it again. Everything outside the kit (background bounds, undo steps,
// the message box, ending the host) reaches it through Links, so the kit
// stays below the host core. Main thread only.
#include <QPoint>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/base/rect.h"
#include "host/panel/kit/form.h"
#include "host/panel/pages/copy_progress.h"
#include "host/panel/pages/clock_weather_page.h"
#include "host/panel/pages/panel_layout.h"
#include "host/panel/pages/scroll_title_page.h"
#include "host/panel/pages/video_device_refresh.h"
#include "host/panel/pages/system_page.h"
#include "platform/messages.h"

class TLanguageManager;

namespace panel {

class TComboBox;
class TImage;
class TLabel;
class TPanel;
class TWindowPage;

class TFunctionManagerForm : public TForm {
public:
    struct Links {
        uint8_t appKind = 1;  // [LOCALKIND] KIND
        uint8_t dktKind = 0;  // [LOCALKIND] DTK
        uint8_t regDevKind = 0;  // the bars hover in their own colour on kind 4
        TLanguageManager* language = nullptr;
        std::function<common::TRect()> maxBounds;  // the background's bounds rectangle
        std::function<void()> stepBack;
        std::function<void()> stepForward;
        // An OK/Cancel box at a screen point; true on OK.
        std::function<bool(int32_t textItem, int32_t captionItem, QPoint at)> confirm;
        std::function<void()> endHost;   // message 2024 to the main form
        std::function<void()> minimise;  // face hidden, the minimised sign shown
        // After the panel's own captions: viewer face, configuration, main
        // form, then the office players, in that order.
        std::function<void(uint32_t languageId)> languageSwitched;
        // The clock and weather proxies; without them the boxes are not made.
        std::optional<TClockWeatherPage::Links> clockWeather;
        // Curtain, work area and control user; without them the boxes are not made.
        std::optional<TSystemPage::Links> system;
        // The titles manager; without it the title page is not made.
        std::optional<TScrollTitlePage::Links> titles;
        // The video device manager's local devices; nullopt while there is no manager.
        std::function<std::optional<std::vector<RCameraDeviceSource>>()> videoDevices;
        // $AC05: the face shows (true) or hides the split lines; the setting keeps the inverse.
        std::function<void(bool show)> showSplitLines;
        // 1124: the desktop-sharer manager fills the input list.
        std::function<void()> fillInputList;
        // The material depot's lists for copy steps; none yet: steps are only answered.
        std::function<void(const RFile_Enter_MaterialDepot_Info&)> copyStep;
    };

    explicit TFunctionManagerForm(Links links, QWidget* parent = nullptr);
    ~TFunctionManagerForm() override;

    // Clamped into the background's bounds, stored and applied.
    int32_t Left() const { return x(); }
    int32_t Top() const { return y(); }
    void SetLeft(int32_t value);
    void SetTop(int32_t value);

    const std::vector<TPanel*>& CtrlBars() const { return CtrlBars_atm; }
    TPanel* Bar_Current_Panel_tp() const { return Bar_Current_Panel_tm; }
    TPanel* bar(EPanelBar which) const { return bars_[index(which)].bar; }
    // The page slot a bar shows; the source lists plug into theirs.
    TPanel* page(EPanelBar which) const { return bars_[index(which)].page; }
    void ClickBar(EPanelBar which);
    QString PageTitle() const;
    // The hint under the source, case and cycle pages.
    TPanel* Hint_Panel() const { return Hint_Panel_tc; }
    TLabel* Hint_Label() const { return Hint_Label_tc; }
    // While a page edits (Modify_b8m) the bars switch no page.
    bool Modify_b8p() const { return Modify_b8m; }
    void SetModify_b8p(bool on) { Modify_b8m = on; }
    // A page's own title while it shows a chooser; empty: the bar's caption again.
    void SetPageTitle(const QString& title);
    void SetModified(bool modified) { Modify_b8m = modified; }
    bool Modified() const { return Modify_b8m; }

    bool FormMoving_b8p() const { return FormMoving_b8m; }
    bool FunctionGroupVisible() const;
    void ToggleFunctionGroup();
    int32_t MinimumHeight() const;
    int32_t GroupWidth() const;
    static constexpr int32_t kPageWidth = 756;

    TPanel* FunctionGroup_Panel() const { return FunctionGroup_Panel_tc; }
    TPanel* FunctionPage_Panel() const { return FunctionPage_Panel_tc; }
    TPanel* Bar_FunctionGroup_Panel() const { return Bar_FunctionGroup_Panel_tc; }
    TPanel* Bar_FunctionPage_Panel() const { return Bar_FunctionPage_Panel_tc; }
    TImage* VSize_Top_Grip() const { return VSize_Top_Group_Image_tc; }
    TImage* VSize_Bottom_Grip() const { return VSize_Bottom_Group_Image_tc; }
    TImage* Sys_Exit_Image() const { return Sys_Exit_Image_tc; }
    TImage* Sys_Minimize_Image() const { return Sys_Minimize_Image_tc; }
    TImage* Sys_Stepback_Image() const { return Sys_Stepback_Image_tc; }
    TImage* Sys_Stepforward_Image() const { return Sys_Stepforward_Image_tc; }
    TImage* Close_Image() const { return Close_Image_tc; }
    TImage* FunctionGroup_OnOff_Image() const { return FunctionGroup_OnOff_Image_tc; }
    TComboBox* Language_ComboBox() const { return Language_ComboBox_tc; }
    TClockWeatherPage* ClockWeather_Page() const { return ClockWeather_Page_tc; }
    TSystemPage* System_Page() const { return System_Page_tc; }
    TScrollTitlePage* ScrollTitle_Page() const { return ScrollTitle_Page_tc; }

    void ShowObjectCaption();
    // The camera grid of the cameras' page slot, rebuilt from the manager;
    // nothing while either is missing.
    void RefreshVideoDeviceList();
    // The language box's change: nothing when the id is already current.
    bool SwitchLanguage(uint32_t languageId);
    // Box 1753 at the cursor; on OK the host ends by 2024.
    void ExitSystem(QPoint at);
    void MinimiseSystem();
    // The 1000 ms timer's step: keep the visible panel inside the background.
    void KeepInsideBackground();

    // Rows for the messages the panel takes; its pages add theirs.
    platform::MessageTable& messages() { return messages_; }
    // Pages made by the host join the 1000 ms timer and the caption renewal.
    void AddTimerStep(std::function<void()> step) { timerSteps_.push_back(std::move(step)); }
    void AddCaptionStep(std::function<void()> step) { captionSteps_.push_back(std::move(step)); }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct BarSlot {
        TPanel* bar = nullptr;
        TLabel* label = nullptr;
        TPanel* page = nullptr;
    };
    static size_t index(EPanelBar which) { return static_cast<size_t>(which); }

    void createFrame();
    void createBars();
    void createSystemImages();
    void createGrips();
    void routeMessages();
    void fillLanguageBox();
    void layoutBars();
    void wireBarMouse(EPanelBar which);
    void paintBar(EPanelBar which, bool hovered);
    void layOutCurrentPage();
    void layoutColumns();
    void placeSystemImages();
    void wireDrag(TPanel& handle);
    void dragBegin(QPoint globalAt);
    void dragMove(QPoint globalAt);
    void gripMove(QPoint globalAt, bool top);
    common::TRect bounds() const;
    // The viewer-manager page in its slot; nullptr before the host puts it there.
    TWindowPage* windowPage() const;

    Links links_;
    platform::MessageTable messages_;

    int32_t Left_n32m;
    int32_t Top_n32m;
    bool Modify_b8m = false;
    QPoint BeginPoint_rm;
    QPoint MousePoint_rm;
    bool FormMoving_b8m = false;
    bool dragging_ = false;

    TPanel* FunctionGroup_Panel_tc = nullptr;
    TPanel* Bar_FunctionGroup_Panel_tc = nullptr;
    TPanel* FunctionGroup_ScrollBox_tc = nullptr;
    TPanel* FunctionPage_Panel_tc = nullptr;
    TPanel* Bar_FunctionPage_Panel_tc = nullptr;
    TLabel* PageTitle_Label_tc = nullptr;
    TPanel* Hint_Panel_tc = nullptr;
    TLabel* Hint_Label_tc = nullptr;
    TImage* Sys_Exit_Image_tc = nullptr;
    TImage* Sys_Minimize_Image_tc = nullptr;
    TImage* Sys_Stepback_Image_tc = nullptr;
    TImage* Sys_Stepforward_Image_tc = nullptr;
    TImage* Close_Image_tc = nullptr;
    TImage* FunctionGroup_OnOff_Image_tc = nullptr;
    TImage* VSize_Top_Group_Image_tc = nullptr;
    TImage* VSize_Top_Page_Image_tc = nullptr;
    TImage* VSize_Bottom_Group_Image_tc = nullptr;
    TImage* VSize_Bottom_Page_Image_tc = nullptr;
    TComboBox* Language_ComboBox_tc = nullptr;
    TClockWeatherPage* ClockWeather_Page_tc = nullptr;
    TSystemPage* System_Page_tc = nullptr;
    TScrollTitlePage* ScrollTitle_Page_tc = nullptr;
    QTimer Timer_tc;

    std::array<BarSlot, kPanelBarCount> bars_{};
    std::vector<TPanel*> CtrlBars_atm;
    std::vector<EPanelBar> shown_;
    TPanel* Bar_Current_Panel_tm = nullptr;
    std::vector<std::function<void()>> timerSteps_;
    std::vector<std::function<void()>> captionSteps_;
};

}  // namespace panel
