#pragma once
// The play controller strip: the position bar across the full width and below
// it a centred row of play/pause, slower, speed hint, faster and the sound
// control. It keeps the play state, the speed step, the range and the sound
// settings and reports what the user does; it never drives a player itself.
#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "players/media/playctrl/sound_controler.h"
#include "players/media/playctrl/t_image.h"
#include "players/media/playctrl/track_ctrl_bar.h"

namespace playctrl {

enum EPlayState : int32_t { kStopped = 0, kPlaying = 1, kPaused = 2 };

// The speed steps, slowest first.
constexpr float kSpeedSteps[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
// The step a speed is raised to: the first that is not below it, else the fastest.
float speedStep(float speed);

class TMediaPlayControler : public QWidget {
public:
    explicit TMediaPlayControler(QWidget* parent = nullptr);
    ~TMediaPlayControler() override;

    int32_t State() const { return State_e32m; }
    // Nothing for the current state or an unknown one.
    void SetState(int32_t state);
    float Speed_f32p() const { return Speed_f32m; }
    // Ignored while stopped.
    void SetSpeed_f32p(float speed);
    bool LockPlayEvent_b8p() const { return LockPlayEvent_b8m; }
    void SetLockPlayEvent_b8p(bool on) { LockPlayEvent_b8m = on; }

    int64_t Min_n64p() const { return TrackCtrlBar_tm->Min_n64p(); }
    void SetMin_n64p(int64_t v) { TrackCtrlBar_tm->SetMin_n64p(v); }
    int64_t Max_n64p() const { return TrackCtrlBar_tm->Max_n64p(); }
    void SetMax_n64p(int64_t v) { TrackCtrlBar_tm->SetMax_n64p(v); }
    int64_t PlayPos_n64p() const { return TrackCtrlBar_tm->Position_n64p(); }
    void SetPlayPos_n64p(int64_t v) { TrackCtrlBar_tm->SetPosition_n64p(v); }
    bool LockPlayPosEvent_b8p() const { return TrackCtrlBar_tm->LockPositionEvent_b8p(); }
    void SetLockPlayPosEvent_b8p(bool on) { TrackCtrlBar_tm->SetLockPositionEvent_b8p(on); }
    bool Sound_b8p() const { return SoundControler_tm->Sound_b8p(); }
    void SetSound_b8p(bool on) { SoundControler_tm->SetSound_b8p(on); }
    uint8_t Volume_u8p() const { return SoundControler_tm->Volume_u8p(); }
    void SetVolume_u8p(uint8_t v) { SoundControler_tm->SetVolume_u8p(v); }
    uint8_t AlphaBlendValue_u8p() const { return static_cast<uint8_t>(fill_.alpha()); }
    void SetAlphaBlendValue_u8p(uint8_t alpha);
    void setFillColor(QColor color);

    void clickPlay();
    void clickSlower();
    void clickFaster();

    std::function<void(int32_t oldState, int32_t newState)> OnPlayChange_fp;
    std::function<void(float)> OnSpeedChange_fp;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnResize;
    // Pass-through to the position bar and the sound control.
    std::function<void(int64_t)>& OnPlayPosChange_fp() { return TrackCtrlBar_tm->OnPositionChange; }
    std::function<void(bool)>& OnSoundChange_fp() { return SoundControler_tm->OnSoundChange; }
    std::function<void(int)>& OnVolumeChange_fp() { return SoundControler_tm->OnVolumeChange; }
    TImage::MouseHandler& OnMouseDown_Pat_fp() { return TrackCtrlBar_tm->OnMouseDown_Pap; }
    TImage::MouseHandler& OnMouseUp_Pat_fp() { return TrackCtrlBar_tm->OnMouseUp_Pap; }

    TImage* SpeedHint_Image_tm;
    TImage* Play_Image_tm;
    TImage* Slow_Image_tm;
    TImage* Fast_Image_tm;
    std::unique_ptr<TTrackCtrlBar> TrackCtrlBar_tm;
    std::unique_ptr<TSoundControler> SoundControler_tm;
    TImage* Play_BG_Image_tm;
    TImage* Slow_BG_Image_tm;
    TImage* Fast_BG_Image_tm;
    TImage* Sound_BG_Image_tm;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;

private:
    void layoutStrip();
    void showPlayPicture();
    void showSpeedHint();
    void wireButton(TImage* picture, const QString& normal, const QString& hovered, std::function<void()> click);

    int32_t State_e32m = kStopped;
    float Speed_f32m = 1;
    bool LockPlayEvent_b8m = false;
    QColor fill_{0, 0, 0, 255};
};

}  // namespace playctrl
