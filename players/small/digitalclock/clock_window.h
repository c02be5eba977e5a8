#pragma once
// The clock's window: local time as seven-segment digits of the set colour
// and line width on a background of the set opacity. It repaints once a
// second, on the second, and otherwise sleeps.
#include <QColor>
#include <QTimer>
#include <QWidget>

#include <string>

#include "players/small/digitalclock/seven_segment.h"
#include "players/small/helperbase/overlay_window.h"

namespace ledclock {

// $00BBGGRR, as the host sends colours.
QColor colourOfBgr(uint32_t bgr);

class TClockWindow : public QWidget {
public:
    explicit TClockWindow(uint8_t opacity);

    // False (nothing changes) for a width outside kMinLineWidth..kMaxLineWidth.
    bool setLineWidth(int width);
    void setColour(QColor colour);
    void setOpacity(uint8_t opacity);
    uint8_t opacity() const { return opacity_; }
    int lineWidth() const { return lineWidth_; }
    QColor colour() const { return colour_; }
    const std::string& shownText() const { return text_; }
    const FaceGeometry& geometry() const { return geometry_; }
    helper::EBlend blend() const { return blend_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void tick();
    void changed();

    const helper::EBlend blend_;
    FaceGeometry geometry_;
    QTimer timer_;
    std::string text_;
    QColor colour_{255, 0, 0};
    int lineWidth_ = kDefaultLineWidth;
    uint8_t opacity_;
};

}  // namespace ledclock
