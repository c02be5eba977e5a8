#pragma once
// The weather panel's windows: the main window holds a background of the set
// opacity and, in front of it, the three day panels (today large, tomorrow
// and the third day smaller) with their labels and pictures. Labels are
// found by their object names, which the item mapping uses.
#include <QLabel>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "players/small/helperbase/overlay_window.h"
#include "players/small/weatherpanel/weather_items.h"

namespace weather {

// Sunday first, as the local week day counts.
extern const char16_t* const kWeekDayNames[7];

class TWeatherWindow : public QWidget {
public:
    TWeatherWindow();

    void setOpacity(uint8_t opacity);
    uint8_t opacity() const { return opacity_; }
    // Sets what the mapping names; a picture without a resource stays as it was.
    void apply(const std::vector<LabelText>& texts);
    // Today's week day (0 Sunday .. 6 Saturday) and the two after it.
    void setWeekDays(int today);
    // The label's text, empty for an unknown name (for the tests and logs).
    QString labelText(const std::string& name) const;
    // The picture's resource name last shown, empty when none.
    QString pictureOf(const std::string& name) const;
    QRect labelRect(const std::string& name) const;  // in window coordinates
    helper::EBlend blend() const { return blend_; }

protected:
    void showEvent(QShowEvent*) override;

private:
    QWidget* makePanel(QWidget* parent, QRect at);
    QLabel* addLabel(QWidget* panel, const char* name, QRect at, int pixelSize = 18, bool bold = false);
    void buildToday(QWidget* panel);
    void buildLaterDay(QWidget* panel, const char* suffix);
    void reshape();

    const helper::EBlend blend_;
    uint8_t opacity_ = 255;
    QWidget* background_;
    QWidget* shower_;
    std::vector<QWidget*> panels_;
    QLabel* source_ = nullptr;
    std::map<std::string, QLabel*> labels_;
    std::map<std::string, QString> pictures_;
};

}  // namespace weather
