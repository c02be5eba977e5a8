#pragma once
// The tile of one media player on the wall: its viewer's thumbnail, the file
// name, play/pause, slower and faster with the speed hint, the position bar
// and the sound switch with its volume. The operator's changes fire the
// events; the owner turns them into commands. Main thread only.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "console/multi/controllers/controler_item.h"

namespace panel {
class TImage;
class TLabel;
class TPanel;
}  // namespace panel

namespace console {

class TSoundControler;
class TTrackCtrlBar_64;

enum EPlayState : int32_t { kStateStopped = 0, kStatePlaying = 1, kStatePaused = 2 };

// The snapped speed and its hint picture: at most 0.25, 0.5, 1, 2, else 4.
struct RSpeedStep {
    float speed;
    const char* hint;
};
RSpeedStep snapSpeed(float speed);
// The next step down (slower) or up (faster); the same at either end.
float slowerSpeed(float speed);
float fasterSpeed(float speed);

class TMediaPlayControlerItem : public TControlerItem {
public:
    using FStateChangeEvent = std::function<void(TMediaPlayControlerItem& Sender, int32_t Old, int32_t New)>;
    using FFloatValueChangeEvent = std::function<void(TMediaPlayControlerItem& Sender, float Value)>;
    using FIntValueChangeEvent_64 = std::function<void(TMediaPlayControlerItem& Sender, int64_t Value)>;
    using FOnOffChangeEvent = std::function<void(TMediaPlayControlerItem& Sender, bool State)>;
    using FIntValueChangeEvent = std::function<void(TMediaPlayControlerItem& Sender, int32_t Value)>;

    explicit TMediaPlayControlerItem(QWidget* parent = nullptr);
    ~TMediaPlayControlerItem() override;

    int32_t State_e32p() const { return State_e32m; }
    void SetPlayState(int32_t state);
    float Speed_f32p() const { return Speed_f32m; }
    void SetSpeed_f32p(float speed);
    bool LockPlayEvent_b8p = false;

    bool Sound_b8p() const;
    void SetSound_b8p(bool on);
    uint8_t Volume_u8p() const;
    void SetVolume_u8p(uint8_t volume);
    QString Name_s16p() const { return Name_s16m; }
    void SetName_s16p(const QString& name);
    int64_t Min_n64p() const;
    void SetMin_n64p(int64_t v);
    int64_t Max_n64p() const;
    void SetMax_n64p(int64_t v);
    int64_t Position_n64p() const;
    void SetPosition_n64p(int64_t v);

    // The operator's buttons, as a click on them does.
    void PlayClick();
    void SlowClick();
    void FastClick();

    panel::TPanel* TitlePlay_Panel_tp() const { return TitlePlay_Panel_tm; }
    panel::TImage* TitleImage_Image_tp() const { return TitleImage_Image_tm; }
    panel::TLabel* Name_Label_tp() const { return Name_Label_tm; }
    panel::TImage* Play_Image_tp() const { return Play_Image_tm; }
    panel::TImage* SpeedHint_Image_tp() const { return SpeedHint_Image_tm; }
    QString SpeedHintName() const { return speedHint_; }
    QString PlayPictureBase() const;
    TTrackCtrlBar_64& TrackCtrlBar_tp() { return *TrackCtrlBar_tm; }
    TSoundControler& SoundControler_tp() { return *SoundControler_tm; }

    FStateChangeEvent OnPlayChange;
    FFloatValueChangeEvent OnSpeedChange;
    FIntValueChangeEvent_64 OnPositionChange;
    FOnOffChangeEvent OnSoundChange;
    FIntValueChangeEvent OnVolumeChange;

protected:
    void resetState() override;
    void clearOwnerHandlers() override;
    void layOut() override;

private:
    void showSpeedHint(const char* name);
    void showPlayButton(int face);
    void bindButton(panel::TImage* button, const QString& base, std::function<void()> click);
    void bindBarEvents();

    panel::TPanel* TitlePlay_Panel_tm;
    panel::TImage* TitleImage_Image_tm;
    panel::TLabel* Name_Label_tm;
    panel::TImage* SpeedHint_Image_tm;
    panel::TImage* Play_Image_tm;
    panel::TImage* Slow_Image_tm;
    panel::TImage* Fast_Image_tm;
    std::unique_ptr<TTrackCtrlBar_64> TrackCtrlBar_tm;
    std::unique_ptr<TSoundControler> SoundControler_tm;
    int32_t State_e32m = kStateStopped;
    float Speed_f32m = 1.0f;
    QString Name_s16m;
    QString speedHint_;
    int playFace_ = 1;
};

}  // namespace console
