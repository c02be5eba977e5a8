#pragma once
// The sound control: a mute button and, right of it, a volume bar with its
// knob (0-100). OnSoundChange and OnVolumeChange report what changed.
#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "players/media/playctrl/t_image.h"

namespace playctrl {

constexpr int32_t kSoundControlWidth = 164;

class TSoundControler {
public:
    explicit TSoundControler(QWidget* parent);

    bool Visible_b8p() const { return Sound_tm->isVisibleTo(Sound_tm->parentWidget()); }
    void SetVisible_b8p(bool on);
    int32_t Left_n32p() const { return Sound_tm->x(); }
    void SetLeft_n32p(int32_t v);
    int32_t Top_n32p() const { return Sound_tm->y(); }
    void SetTop_n32p(int32_t v);
    int32_t Width_n32p() const;
    TImage* Sound_tp() const { return Sound_tm; }

    bool Sound_b8p() const { return Sound_b8m; }
    // Fires OnSoundChange also when unchanged.
    void SetSound_b8p(bool on);
    uint8_t Volume_u8p() const { return Volume_u8m; }
    // Above 100 taken as 100; fires OnVolumeChange also when unchanged.
    void SetVolume_u8p(uint8_t v);

    void Sound_OnClick();
    void Sound_OnMouseEnter();
    void Sound_OnMouseLeave();

    std::function<void(bool)> OnSoundChange;
    std::function<void(int)> OnVolumeChange;

    TImage* Sound_tm;
    TImage* VolumePat_tm;
    TImage* VolumeBar_Back_tm;
    TImage* VolumeBar_Front_tm;

private:
    int32_t knobWidth() const { return VolumePat_tm->width(); }
    int32_t barLeft() const { return Sound_tm->x() + Sound_tm->width() + 8 + knobWidth() / 2; }
    int32_t barWidth() const;
    void showSoundPicture();
    void place();
    void placeKnobAtCentre(double centre);
    // The volume the knob now marks; false on a bar of no width.
    bool volumeFromKnob();
    void dragTo(QPointF screen);
    void clickAt(QPointF screen);

    bool Sound_b8m = false;
    uint8_t Volume_u8m = 0;
    QPointF MousePoint_rm;
};

}  // namespace playctrl
