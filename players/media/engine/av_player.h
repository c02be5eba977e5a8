#pragma once
// TAVF_Player: the engine's facade. It owns the play state, the reader, the
// video decoder, the sound side and the renderer, and serialises Open, Play,
// Stop and Close under one lock; property reads take no lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "players/media/engine/audio_part.h"
#include "players/media/engine/av_reader.h"
#include "players/media/engine/frame_presenter.h"
#include "players/media/engine/player_ctrl_param.h"
#include "players/media/engine/video_decoder.h"
#include "players/media/engine/video_renderer.h"

namespace mediaengine {

class TAVF_Player {
public:
    static constexpr uint8_t kMaxVolume = 128;

    // presenter: nullptr draws nothing; audio: nullptr plays no sound.
    explicit TAVF_Player(std::unique_ptr<IFramePresenter> presenter = {}, AudioPartFactory audio = {},
                         TVideoRenderer::TickSource tick = {});
    ~TAVF_Player();  // Destroy
    TAVF_Player(const TAVF_Player&) = delete;
    TAVF_Player& operator=(const TAVF_Player&) = delete;

    bool Open(const std::u16string& MediaURL_s16i);
    bool Play();
    void Stop();
    void Close();
    void ResetRenderer(bool Reset_b8i);

    bool Opened_b8p() const { return Opened_b8m.load(); }
    bool Opened_Audio_b8p() const { return AudioDecoder_tm && AudioDecoder_tm->Opened_b8p(); }
    bool Playing_b8p() const { return Playing_b8m.load(); }
    bool Pause_b8p() const { return CtrlParam_tm.Paused_b8m.load(); }
    void SetPause_b8p(bool paused) { CtrlParam_tm.Paused_b8m = paused; }
    std::u16string MediaURL_s16p() const { return CtrlParam_tm.MediaURL_s16p(); }
    bool HW_Decode_b8p() const { return CtrlParam_tm.HW_Decode_b8m.load(); }
    void SetHW_Decode_b8p(bool on);
    bool HW_FailToSoft_b8p() const { return CtrlParam_tm.HW_FailToSoft_b8m.load(); }
    void SetHW_FailToSoft_b8p(bool on);
    uint64_t PlayWND_uip() const { return CtrlParam_tm.PlayWND_uim.load(); }
    void SetPlayWND_uip(uint64_t window);
    const TPresentedControl* PlayWND_tp() const { return CtrlParam_tm.PlayWND_tm.load(); }
    void SetPlayWND_tp(const TPresentedControl* control);
    uint8_t Volume_u8p() const { return CtrlParam_tm.AudioVolume_u8m.load(); }
    void SetVolume_u8p(uint8_t volume);
    int8_t PlaySpeed_e8p() const { return CtrlParam_tm.PlaySpeed_e8m.load(); }
    void SetPlaySpeed_e8p(int8_t speed) { CtrlParam_tm.PlaySpeed_e8m = speed; }
    int64_t Duration_n64p() const;
    int64_t Position_n64p() const;
    // A seek: only while reading and within 0..duration.
    void SetPosition_n64p(int64_t ms);
    int32_t PicWidth_n32p() const;
    int32_t PicHeight_n32p() const;
    int32_t ZoomToWidth_n32p() const { return CtrlParam_tm.ZoomToWidth_n32p(); }
    int32_t ZoomToHeight_n32p() const { return CtrlParam_tm.ZoomToHeight_n32p(); }
    void SetZoomToWidth_n32p(int32_t width);
    void SetZoomToHeight_n32p(int32_t height);
    int32_t FrameRate_n32p() const;

    // Called on the engine's threads with this facade as the sender.
    void SetOnRenderFrame(TPlayerCtrlParam::RenderFrameEvent event);
    void SetOnPlayStatus(TPlayerCtrlParam::PlayStatusEvent event);

    TAVF_Reader& Reader() { return *Reader_tm; }
    TVideoDecoder& VideoDecoder() { return *VideoDecoder_tm; }
    TVideoRenderer& VideoRenderer() { return *VideoRenderer_tm; }
    TPlayerCtrlParam& CtrlParam() { return CtrlParam_tm; }

    int64_t Tag_n64c = 0;
    void* Data_pc = nullptr;

private:
    void closeParts();
    void stopParts();

    std::recursive_mutex CS_tm;  // Open, Play, Stop, Close
    TPlayerCtrlParam CtrlParam_tm;
    std::unique_ptr<TAVF_Reader> Reader_tm;
    std::unique_ptr<TVideoDecoder> VideoDecoder_tm;
    std::unique_ptr<IAudioPart> AudioDecoder_tm;
    std::unique_ptr<TVideoRenderer> VideoRenderer_tm;
    std::atomic<bool> Opened_b8m{false};
    std::atomic<bool> Playing_b8m{false};
};

}  // namespace mediaengine
