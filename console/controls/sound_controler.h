#pragma once
// The media controller's sound switch and volume bar: a button that toggles
// the sound, and a knob on a bar from 0 to 100 percent. A held knob ignores
// the program's own volume writes, as the track bars do. Main thread only.
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>

#include "host/panel/kit/image.h"

class QMouseEvent;
class QWidget;

namespace console {

class TSoundControler {
public:
    using FOnOffChangeEvent = std::function<void(TSoundControler& Sender, bool State_b8i)>;
    using FIntValueChangeEvent = std::function<void(TSoundControler& Sender, int32_t Value_n32i)>;

    TSoundControler();
    ~TSoundControler();
    TSoundControler(const TSoundControler&) = delete;
    TSoundControler& operator=(const TSoundControler&) = delete;

    QWidget* Parent() const { return Sound_tm->parentWidget(); }
    void SetParent(QWidget* parent);
    bool Visible_b8p() const { return visible_; }
    void SetVisible_b8p(bool visible);
    panel::TImage* Sound_tp() const { return Sound_tm.data(); }
    int32_t Left_n32p() const { return Sound_tm->x(); }
    void SetLeft_n32p(int32_t left);
    int32_t Top_n32p() const { return Sound_tm->y(); }
    void SetTop_n32p(int32_t top) { Sound_tm->move(Sound_tm->x(), top); }
    int32_t Width_n32p() const;
    void SetWidth_n32p(int32_t width);
    bool Sound_b8p() const { return Sound_b8m; }
    void SetSound_b8p(bool on);
    uint8_t Volume_u8p() const { return Volume_u8m; }
    void SetVolume_u8p(uint8_t volume);

    FOnOffChangeEvent OnSoundChange;
    FIntValueChangeEvent OnVolumeChange;

    panel::TImage& VolumePat() { return *VolumePat_tm; }
    panel::TImage& VolumeBarBack() { return *VolumeBar_Back_tm; }
    panel::TImage& VolumeBarFront() { return *VolumeBar_Front_tm; }

private:
    void layOut(int32_t barWidth);
    void knobTo(int32_t knobLeft);
    void bindMouse();
    void showSoundFace(int state);

    QPointer<panel::TImage> Sound_tm;
    QPointer<panel::TImage> VolumePat_tm;
    QPointer<panel::TImage> VolumeBar_Back_tm;
    QPointer<panel::TImage> VolumeBar_Front_tm;
    bool Sound_b8m = false;
    uint8_t Volume_u8m = 0;
    QPoint MousePoint_rm;
    bool MouseDowning_Pat_b8m = false;
    bool visible_ = true;
};

}  // namespace console
