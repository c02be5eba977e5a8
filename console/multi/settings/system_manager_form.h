#pragma once
// The console's system settings: the language, and the current host's wall
// background picture, wall colour, limited work area, LED clock and weather
// panel. Each change goes to the host at once; the clock and weather changes
// go through their proxies. Made once by the main window's settings button,
// kept and shown again. Borderless, dragged inside the main window.
//
// A control the form sets itself is marked while it is set, so the change
// event that follows sends nothing. Main thread only.
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/panel/kit/caption_table.h"
#include "common/base/message.h"
#include "console/multi/settings/form_support.h"
#include "console/multi/zrpw_info.h"
#include "platform/messages.h"

class TLanguageManager;

namespace panel {
class TButton;
class TCheckBox;
class TLabel;
class TObjectViewScrollBox;
}  // namespace panel

namespace console {

class TComboBox;
class TLEDClocker;
class TNumberBox;
class TQDMX_MessageManager;
class TTrackCtrlBar;
class TWeatherShower;
class TZRPWManager;

// A picture of the host's depot as the main window's picture page shows it.
struct RPictureChoice {
    QString Name;      // the file name in the host's picture folder
    QString Info;
    QImage Thumbnail;
};

class TSystemManagerForm : public QWidget {
public:
    struct Settings {
        TZRPWManager* hosts = nullptr;
        TQDMX_MessageManager* links = nullptr;
        TLEDClocker* clock = nullptr;
        TWeatherShower* weather = nullptr;
        TLanguageManager* language = nullptr;
        QWidget* mainForm = nullptr;  // where the form is centred and dragged
        // After a language change: the main window and the split form take
        // the new captions.
        std::function<void()> languageChanged;
        std::function<std::vector<RPictureChoice>()> pictures;
        // The host's picture folder (with its separator); empty: none known.
        std::function<std::u16string(const PZRPWInfo& host)> pictureFolder;
        // The refusal of a work area while the host cycles cases; the host
        // core's message box, modal over this form, when empty.
        std::function<void(const QString& text, const QString& caption)> refuse;
        // A console of one host sends as itself over its own link; empty:
        // through links, as the multi-host console.
        uint16_t sender = kComponentMultiConsole;
        std::function<int64_t(const PZRPWInfo& host, std::span<const uint8_t> message)> send;
        // Shown at the height it has, with or without a current host.
        bool keepsHeight = false;
    };

    static constexpr int kWidth = 388;
    static constexpr int kHeight = 640;
    static constexpr int kChoosingHeight = 700;
    static constexpr int kLanguageOnlyHeight = 84;
    static constexpr int kTileWidth = 340;
    static constexpr int kTileHeight = 108;
    // The city shown when the stored one is not listed.
    static constexpr char16_t kDefaultCity[] = u"深圳";

    explicit TSystemManagerForm(Settings settings);
    ~TSystemManagerForm() override;

    // Loads every control from the language, the current host and the
    // proxies, sizes the form (the language row alone without a host),
    // centres it on the main window and shows it.
    void ShowForm();
    void ShowObjectCaption();
    // The controls of one proxy again (LParam 0 clock, 1 weather).
    void RefreshClockWeather(int64_t which);
    // The host echoed a wall colour: the form closes.
    void WallColourEchoed();

    // The operator's actions, as the controls call them.
    void Language_ComboBox_tcChange();
    void WallColor_ColorBox_tcChange();
    void ApplyWorkArea_Button_tcClick();
    void SetBackground_Button_tcClick();
    void ClearBackground_Button_tcClick();
    void ChooseOK_Button_tcClick();
    void ChooseCancel_Button_tcClick();
    void Clocker_Use_CheckBox_tcChange(bool& checked);
    void Weather_Use_CheckBox_tcChange(bool& checked);
    void Clocker_Position_tcExit();
    void Weather_Position_tcExit();
    void Clocker_BGAlphaBlend_TrackBar_tcChange(int32_t position);
    void Weather_BGAlphaBlend_TrackBar_tcChange(int32_t position);
    void Weather_City_ComboBox_tcChange();
    bool Choosing() const { return ImageViewList_tc != nullptr; }

    TComboBox* Language_ComboBox_tc = nullptr;
    panel::TButton* SetBackground_Button_tc = nullptr;
    panel::TButton* ClearBackground_Button_tc = nullptr;
    TComboBox* WallColor_ColorBox_tc = nullptr;
    panel::TCheckBox* LimitWorkArea_CheckBox_tc = nullptr;
    TNumberBox* X_WorkArea_NumberBox_tc = nullptr;
    TNumberBox* Y_WorkArea_NumberBox_tc = nullptr;
    TNumberBox* W_WorkArea_NumberBox_tc = nullptr;
    TNumberBox* H_WorkArea_NumberBox_tc = nullptr;
    panel::TButton* ApplyWorkArea_Button_tc = nullptr;
    panel::TCheckBox* Clocker_Use_CheckBox_tc = nullptr;
    TNumberBox* X_Clocker_NumberBox_tc = nullptr;
    TNumberBox* Y_Clocker_NumberBox_tc = nullptr;
    TTrackCtrlBar* Clocker_BGAlphaBlend_TrackBar_tc = nullptr;
    panel::TCheckBox* Weather_Use_CheckBox_tc = nullptr;
    TComboBox* Weather_City_ComboBox_tc = nullptr;
    TNumberBox* X_Weather_NumberBox_tc = nullptr;
    TNumberBox* Y_Weather_NumberBox_tc = nullptr;
    TTrackCtrlBar* Weather_BGAlphaBlend_TrackBar_tc = nullptr;
    panel::TObjectViewScrollBox* ImageViewList_tc = nullptr;  // only while choosing
    panel::TButton* ChooseOK_Button_tc = nullptr;
    panel::TButton* ChooseCancel_Button_tc = nullptr;
    panel::TButton* Close_Button_tc = nullptr;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool beingSet(const void* control) const;

    void createControls();
    void showRows(bool shown);
    void loadHostRows();
    void loadLanguages();
    void selectWallColour(int32_t colour);
    void sendPicture(const QString& name);
    void endChoosing();
    void placeInsideMainForm(QPoint topLeft);
    PZRPWInfo currentHost() const;
    PZRPWInfo loggedHost() const;
    bool send(const PZRPWInfo& host, const std::vector<uint8_t>& message);
    QString text(int32_t number) const;

    Settings settings_;
    platform::MessageTable messages_{"console.settings"};
    panel::TCaptionTable captions_;
    std::vector<QWidget*> hostRows_;
    std::vector<std::unique_ptr<TTrackCtrlBar>> bars_;  // their pictures are the form's children
    ControlMarks marks_;
    QPoint MousePoint_rm;
};

}  // namespace console
