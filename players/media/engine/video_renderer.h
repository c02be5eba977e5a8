#pragma once
// TVideoRenderer: the render thread. It takes decoded frames in order, paces
// them by their presentation times against a monotonic tick (scaled by the
// play speed and pulled towards the sound), scales them to the target size,
// hands each to the render event and draws it through the presenter.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "players/media/engine/engine_thread.h"
#include "players/media/engine/frame_presenter.h"
#include "players/media/engine/player_ctrl_param.h"
#include "players/media/engine/seek_ack.h"

struct AVFrame;
struct SwsContext;

namespace mediaengine {

class TAVF_Reader;
class TFrameInfo;
class TVideoDecoder;

class TVideoRenderer {
public:
    using TickSource = std::function<uint64_t()>;  // ms of a monotonic clock
    static constexpr int32_t kDeviceLost = static_cast<int32_t>(0x88760868);
    // Reset(true) waits this long at most for the render thread's acknowledgement.
    static constexpr int kResetWaitMs = 500;

    // presenter: nullptr draws nothing (render events still run).
    TVideoRenderer(TPlayerCtrlParam& ctrl, std::unique_ptr<IFramePresenter> presenter, TickSource tick = {});
    ~TVideoRenderer();
    TVideoRenderer(const TVideoRenderer&) = delete;
    TVideoRenderer& operator=(const TVideoRenderer&) = delete;

    bool Start(TAVF_Reader* reader, TVideoDecoder* decoder);
    void Stop(bool Sync_b8i = true);
    // True: no frame is drawn until Reset(false), and the call returns once
    // the render thread has seen it (paused or not). False after true: the
    // next frame draws through a new presenter handle.
    void Reset(bool Reset_b8i);

    bool Started_b8p() const { return Started_b8m.load(); }
    bool Pausing_b8p() const { return Pausing_b8m.load(); }
    bool DoSeeking_b8p() const { return seekAck_.DoSeeking_b8p(); }
    uint64_t D3DHandle_u64p() const { return D3DHandle_u64m.load(); }
    int64_t Current_pts_n64p() const { return Current_pts_n64m.load(); }
    // Passes the render thread has run, for callers that drive the tick.
    uint64_t PassCount_u64p() const { return passes_.load(); }
    bool HasTarget() const;

private:
    void renderPass();
    bool acknowledgeReset();
    void reportEndWhenDrained();
    void restIfFor(int64_t msToGo);
    platform::WindowSize targetSize() const;
    const AVFrame* scaled(const AVFrame* frame, platform::WindowSize target);
    void present(const AVFrame* frame);
    uint64_t targetWindow() const;
    void openHandle();
    void closeHandle();
    void releaseScaler();
    void giveBackCurrent();
    void onSeek();

    std::recursive_mutex CS_tm;  // Start, Stop, Reset
    std::atomic<uint64_t> D3DHandle_u64m{0};
    std::unique_ptr<IFramePresenter> Direct3D_tm;
    const bool realClock_;  // no tick was given
    TickSource tick_;
    TAVF_Reader* Reader_tm = nullptr;
    TVideoDecoder* VideoDecoder_tm = nullptr;
    TPlayerCtrlParam& CtrlParam_tm;
    std::atomic<bool> Started_b8m{false};
    std::atomic<bool> Pausing_b8m{false};
    TFrameInfo* CurrentRenderFame_tm = nullptr;  // render thread
    std::atomic<int64_t> Current_pts_n64m{0};
    int64_t PrevPts_n64m = 0;
    uint64_t PrevTickCount_u64m = 0;
    bool paced_ = false;  // a picture was shown since the start or the last seek
    SwsContext* SwsContext_prm = nullptr;
    AVFrame* SwsFrame_prm = nullptr;
    int32_t scalerSource_[3] = {};  // width, height, format the scaler was made for
    std::atomic<bool> resetRequested_{false};
    std::atomic<bool> resetAcknowledged_{false};
    std::atomic<bool> reopenHandle_{false};
    std::atomic<uint64_t> passes_{0};
    TSeekAck seekAck_;
    TEngineThread Thread_Render_tm;
};

}  // namespace mediaengine
