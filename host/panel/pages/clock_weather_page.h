#pragma once
// The LED clock and weather boxes of the system page: switch each on and
// off, move it, set its background opacity and pick the weather city. The
// handlers only call the proxies; message $AC12 brings the controls back in
// line with what the proxies stored. A control the page writes itself
// carries Tag -1 meanwhile, so its handler does not echo the value back.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/base/rect.h"
#include "host/panel/kit/caption_table.h"

namespace panel {

class TCheckBox;
class TLabel;
class TComboBox;
class TSpinEdit;
class TTrackBar;

class TClockWeatherPage : public QWidget {
public:
    // What both proxies offer the page.
    struct Feature {
        std::function<bool()> opened;
        std::function<common::TPoint()> position;
        std::function<uint8_t()> alpha;
        std::function<void(common::TPoint)> setPosition;
        std::function<void(uint8_t)> setAlpha;
        std::function<void()> close;
    };
    struct Links {
        Feature clock;
        Feature weather;
        std::function<void()> openClock;
        std::function<void(const std::u16string&)> openWeather;
        std::function<void(const std::u16string&)> switchCity;
        std::function<std::u16string()> city;
        std::vector<std::u16string> cities;
        std::function<QString(int32_t item)> text;  // language texts; empty captions without
    };

    // What the proxies store for a position nobody set; the box shows it empty.
    static constexpr int32_t kPositionNotSet = 0x7FFFFFFE;

    explicit TClockWeatherPage(Links links, QWidget* parent = nullptr);

    // $AC12: wParam/lParam as posted; city only for 1051.
    void UpdateFromMessage(int64_t wParam, int64_t lParam, const std::u16string* city);
    // The captions of the current language.
    void ShowObjectCaption();

    TCheckBox* Clocker_Use_CheckBox() const { return Clocker_Use_CheckBox_tc; }
    TSpinEdit* X_Clocker_SpinEdit() const { return X_Clocker_SpinEdit_tc; }
    TSpinEdit* Y_Clocker_SpinEdit() const { return Y_Clocker_SpinEdit_tc; }
    TTrackBar* Clocker_BGAlphaBlend_TrackBar() const { return Clocker_BGAlphaBlend_TrackBar_tc; }
    TCheckBox* Weather_Use_CheckBox() const { return Weather_Use_CheckBox_tc; }
    TSpinEdit* X_Weather_SpinEdit() const { return X_Weather_SpinEdit_tc; }
    TSpinEdit* Y_Weather_SpinEdit() const { return Y_Weather_SpinEdit_tc; }
    TTrackBar* Weather_BGAlphaBlend_TrackBar() const { return Weather_BGAlphaBlend_TrackBar_tc; }
    TComboBox* Weather_City_ComboBox() const { return Weather_City_ComboBox_tc; }

    // The handlers, as the controls' events call them.
    void Clocker_Use_CheckBox_tcClick();
    void Weather_Use_CheckBox_tcClick();
    void Position_SpinEdit_tcExit(TSpinEdit& spin);
    void BGAlphaBlend_TrackBar_tcChange(TTrackBar& bar);
    void Weather_City_ComboBox_tcChange();

private:
    struct Box {
        Feature* feature;
        TCheckBox* use;
        TSpinEdit* x;
        TSpinEdit* y;
        TTrackBar* alpha;
        TLabel* alphaLabel;
        // What the page last wrote into x and y: a box left as written sends
        // nothing, whatever the proxy stored since.
        int32_t shownX = kPositionNotSet;
        int32_t shownY = kPositionNotSet;
    };
    void createBox(Box& box, int32_t top);
    void showPosition(Box& box);
    void setChecked(TCheckBox& check, bool on);
    bool selectCity(const std::u16string& city);
    Box* boxOf(const QWidget& control);

    Links links_;
    TCheckBox* Clocker_Use_CheckBox_tc = nullptr;
    TSpinEdit* X_Clocker_SpinEdit_tc = nullptr;
    TSpinEdit* Y_Clocker_SpinEdit_tc = nullptr;
    TTrackBar* Clocker_BGAlphaBlend_TrackBar_tc = nullptr;
    TCheckBox* Weather_Use_CheckBox_tc = nullptr;
    TSpinEdit* X_Weather_SpinEdit_tc = nullptr;
    TSpinEdit* Y_Weather_SpinEdit_tc = nullptr;
    TTrackBar* Weather_BGAlphaBlend_TrackBar_tc = nullptr;
    TComboBox* Weather_City_ComboBox_tc = nullptr;
    TLabel* Weather_City_Label_tc = nullptr;
    Box clock_{};
    Box weather_{};
    TCaptionTable captions_;
};

}  // namespace panel
