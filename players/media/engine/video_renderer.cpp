/*
 * Paces and shows decoded pictures: a pass of the render thread takes one frame from the decoder,
 * waits until it is due, scales it if needed, raises the render event, draws it and gives the
 * holder back. A frame that is not due stays in hand for the next pass. Start, Stop and Reset run
 * on callers' threads under CS_tm, which the pass itself does not lock, so they can join it or
 * wait for it while holding the lock. A seek comes in through the reader and clears the frame and
 * the pacing once the pass has acknowledged it.
 */
#include "players/media/engine/video_renderer.h"

#include <chrono>
#include <thread>

#include "players/media/engine/av_reader.h"
#include "players/media/engine/ffmpeg_calls.h"
#include "players/media/engine/render_timing.h"
#include "players/media/engine/video_decoder.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace mediaengine {
namespace {

const platform::Log& rendererLog() {
    static const platform::Log log{"mediaengine"};
    return log;
}

// Checked once in Start, so the scaling code can call these pointers without testing them for each
// frame.
bool rendererBound() {
    const auto& s = ff().swScale;
    const auto& u = ff().avUtil;
    return allBound("video renderer",
                    {reinterpret_cast<const void*>(s.sws_getContext_fm),
                     reinterpret_cast<const void*>(s.sws_scale_fm),
                     reinterpret_cast<const void*>(s.sws_freeContext_fm),
                     reinterpret_cast<const void*>(u.av_frame_alloc_fm),
                     reinterpret_cast<const void*>(u.av_frame_get_buffer_fm),
                     reinterpret_cast<const void*>(u.av_frame_free_fm)});
}

}  // namespace

// realClock_ has to be initialised before tick_, which moves the argument away; the declaration
// order in the class ensures it.
TVideoRenderer::TVideoRenderer(TPlayerCtrlParam& ctrl, std::unique_ptr<IFramePresenter> presenter, TickSource tick)
    : Direct3D_tm(std::move(presenter)),
      realClock_(!tick),
      tick_(tick ? std::move(tick) : TickSource(&platform::GetTickCount64)),
      CtrlParam_tm(ctrl) {}

TVideoRenderer::~TVideoRenderer() { Stop(true); }

// A render event handler is target enough, so pictures are paced and scaled even without a window.
bool TVideoRenderer::HasTarget() const {
    return CtrlParam_tm.HasOnRenderFrame() || CtrlParam_tm.PlayWND_uim != 0 || CtrlParam_tm.PlayWND_tm != nullptr;
}

// The control wins over the plain window handle when both are set; 0 means there is no window to
// draw on.
uint64_t TVideoRenderer::targetWindow() const {
    if (const TPresentedControl* control = CtrlParam_tm.PlayWND_tm.load())
        return control->NativeWindow_uip();
    return CtrlParam_tm.PlayWND_uim;
}

// The thread starts last because its first pass reads what is set up here without a lock.
// Started_b8m must be true by then too, since present() draws nothing while it is false.
bool TVideoRenderer::Start(TAVF_Reader* reader, TVideoDecoder* decoder) {
    std::lock_guard lock(CS_tm);
    if (Started_b8m || !reader || !decoder || !HasTarget() || !rendererBound())
        return false;
    Reader_tm = reader;
    VideoDecoder_tm = decoder;
    openHandle();
    reader->SetOnDoSeeking_ToVideoRender([this] { onSeek(); });
    PrevPts_n64m = 0;
    PrevTickCount_u64m = 0;
    paced_ = false;
    Current_pts_n64m = 0;
    resetRequested_ = false;
    reopenHandle_ = false;
    Started_b8m = true;
    Thread_Render_tm.Start("video renderer", [this] { renderPass(); });
    return true;
}

// The order matters: once the thread has ended, nothing else draws or scales, and the handle,
// frame and scaler can go. Both the reader and the decoder must still exist here, as the seek
// handler is removed from one and the held frame goes back to the other.
void TVideoRenderer::Stop(bool Sync_b8i) {
    std::lock_guard lock(CS_tm);
    if (!Started_b8m)
        return;
    // The thread is always joined: what it holds is freed right after.
    (void)Sync_b8i;
    Thread_Render_tm.Terminate();
    if (Reader_tm)
        Reader_tm->SetOnDoSeeking_ToVideoRender(nullptr);
    closeHandle();
    giveBackCurrent();
    releaseScaler();
    Started_b8m = false;
    Pausing_b8m = false;
    resetRequested_ = false;
}

void TVideoRenderer::Reset(bool Reset_b8i) {
    std::lock_guard lock(CS_tm);
    if (!Started_b8m)
        return;
    // Without an earlier Reset(true) this does nothing. The handle is not closed here but by the
    // render thread, which may be drawing through it.
    if (!Reset_b8i) {
        if (resetRequested_.exchange(false))
            reopenHandle_ = true;
        return;
    }
    // Cleared before the request is raised; the other way round, a quick answer from the render
    // thread could be wiped out and the wait would run to its limit.
    resetAcknowledged_ = false;
    resetRequested_ = true;
    Thread_Render_tm.Wake();  // a resting thread answers now
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kResetWaitMs);
    while (!resetAcknowledged_ && Thread_Render_tm.Running_b8p() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The request stays set after a timeout, so the render thread still stops drawing at its next
    // pass.
    if (!resetAcknowledged_)
        rendererLog().warn("video renderer: a resize went ahead without the render thread's acknowledgement");
}

// Both flags can be set when Reset(false) and Reset(true) follow each other before a pass runs:
// the old handle is closed first, then the new request is answered. Returns true as long as the
// request stands, which keeps the pass from drawing.
bool TVideoRenderer::acknowledgeReset() {
    if (reopenHandle_.exchange(false))
        closeHandle();  // the next frame opens one on the window as it is now
    if (!resetRequested_)
        return false;
    resetAcknowledged_ = true;
    return true;
}

void TVideoRenderer::renderPass() {
    ++passes_;
    // Before anything else, paused or not: the resizing caller waits for it.
    if (acknowledgeReset())
        return;
    TAVF_Reader& reader = *Reader_tm;
    if (reader.VideoIndex_n32p() < 0 || !HasTarget())
        return;
    // Ends the pass before the held frame is touched, because onSeek gives that frame back from
    // another thread after this answer.
    if (seekAck_.Acknowledge(reader))
        return;
    if (CtrlParam_tm.Paused_b8m) {
        Pausing_b8m = true;
        // restIfFor takes one millisecond off, so the added one makes the rest exactly kRest.
        restIfFor(TEngineThread::kRest.count() + 1);
        return;
    }
    Pausing_b8m = false;
    const int8_t speed = CtrlParam_tm.PlaySpeed_e8m;
    // The pull towards the sound applies at normal speed only; at other speeds the lag is 0 and
    // the picture times alone set the pace.
    const int64_t lag = speed == kSpeedNormal
                            ? catchUpLagMs(CtrlParam_tm.Current_pts_Audio_n64m, CtrlParam_tm.Current_pts_Video_n64m,
                                           reader.VideoFrameTimes_n32p())
                            : 0;
    // A frame kept from an earlier pass that came too soon is used first, which preserves the
    // order.
    if (!CurrentRenderFame_tm && !(CurrentRenderFame_tm = VideoDecoder_tm->TakeFirst_Frame())) {
        reportEndWhenDrained();
        return;
    }
    const int64_t pts = CurrentRenderFame_tm->Pts_n64m;
    // Read before scaling and drawing, and stored below as the previous tick, so the time they
    // take counts towards the next wait: with a wait of 40 ms and 10 ms of drawing, 30 ms remain.
    const uint64_t now = tick_();
    // The first picture after a start or a seek shows as soon as it is there
    // and the pictures after it are paced from it: measured from a previous
    // tick of 0, a picture at an hour in would wait for the machine to have
    // been up for an hour.
    if (paced_) {
        const int64_t elapsed = static_cast<int64_t>(now - PrevTickCount_u64m);
        // With a wait of 40 and 15 ms elapsed, early is 25: the pass rests 24 ms and returns with
        // the frame still in hand. At 0 or below the picture is due and shows at once.
        const int64_t early = frameWaitMs(pts, PrevPts_n64m, speed, lag) - elapsed;
        if (early > 0) {
            restIfFor(early);
            return;
        }
    }
    const AVFrame* shown = scaled(CurrentRenderFame_tm->Frame_prm, targetSize());
    if (shown) {
        CtrlParam_tm.RaiseRenderFrame(this, shown);
        present(shown);
    }
    // Also done when scaling failed: the frame counts as shown, so the clock moves on and playback
    // does not stall on it.
    PrevPts_n64m = pts;
    Current_pts_n64m = pts;
    CtrlParam_tm.Current_pts_Video_n64m = pts;
    PrevTickCount_u64m = now;
    paced_ = true;
    // Last, because shown may be the holder's own frame, which the decoder can fill again once it
    // is back.
    giveBackCurrent();
}

// A rest is real time: only a renderer on the real clock takes one, and it
// wakes a millisecond before the picture is due, to pass by the millisecond
// from there.
void TVideoRenderer::restIfFor(int64_t msToGo) {
    // At 2 ms or less there is no rest; the following passes check the tick again until the
    // picture is due.
    if (realClock_ && msToGo > 2)
        Thread_Render_tm.Rest(std::chrono::milliseconds(msToGo - 1));
}

// Runs on passes that found no frame, so the status is raised again while the conditions hold. The
// count is read after the drained flag because the decoder may have queued its last picture since
// TakeFirst_Frame came back empty.
void TVideoRenderer::reportEndWhenDrained() {
    // The end waits for the codec's last pictures, not only for the last packet.
    if (Reader_tm->ReadCompleted_b8p() && (!VideoDecoder_tm->Started_b8p() || VideoDecoder_tm->Drained_b8p()) &&
        VideoDecoder_tm->DecodedCount_n32p() == 0)
        CtrlParam_tm.RaisePlayStatus(this, kPlayStatusEnded);
}

platform::WindowSize TVideoRenderer::targetSize() const {
    const platform::WindowSize coded{CtrlParam_tm.PicWidth_n32m, CtrlParam_tm.PicHeight_n32m};
    const platform::WindowSize zoom{CtrlParam_tm.ZoomToWidth_n32p(), CtrlParam_tm.ZoomToHeight_n32p()};
    // At most one of these gets a value, the control before the window. The window is asked for
    // its size only through an open handle; until then its size stays empty.
    std::optional<platform::WindowSize> control, window;
    if (const TPresentedControl* presented = CtrlParam_tm.PlayWND_tm.load())
        control = presented->Size_rp();
    else if (CtrlParam_tm.PlayWND_uim != 0 && Direct3D_tm && D3DHandle_u64m != 0)
        window = Direct3D_tm->ClientSize(D3DHandle_u64m);
    return renderTargetSize(zoom, control, window, coded);
}

// The frame as the render event and the presenter take it; nullptr when it
// cannot be scaled (logged).
const AVFrame* TVideoRenderer::scaled(const AVFrame* frame, platform::WindowSize target) {
    const int32_t renderFormat = CtrlParam_tm.RenderFormat_e32m;
    if (frame->hw_frames_ctx)
        return nullptr;  // pictures in device memory have no planes to scale
    // Nothing to convert: the decoder's frame is passed on without a copy, and a scaler left from
    // another size is freed.
    if (frame->format == renderFormat && target.width == frame->width && target.height == frame->height) {
        releaseScaler();
        return frame;
    }
    // The scaler is kept between frames. Its source is remembered in scalerSource_ and its target
    // in SwsFrame_prm; a change in either, such as a window going from 640x360 to 800x450,
    // rebuilds both once.
    const bool sameSource = scalerSource_[0] == frame->width && scalerSource_[1] == frame->height &&
                            scalerSource_[2] == frame->format;
    if (!SwsFrame_prm || !SwsContext_prm || !sameSource || SwsFrame_prm->width != target.width ||
        SwsFrame_prm->height != target.height || SwsFrame_prm->format != renderFormat) {
        releaseScaler();
        const auto& u = ff().avUtil;
        SwsContext_prm = ff().swScale.sws_getContext_fm(
            frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), target.width, target.height,
            static_cast<AVPixelFormat>(renderFormat), SWS_BILINEAR, nullptr, nullptr, nullptr);
        SwsFrame_prm = u.av_frame_alloc_fm();
        if (SwsFrame_prm) {
            SwsFrame_prm->width = target.width;
            SwsFrame_prm->height = target.height;
            SwsFrame_prm->format = renderFormat;
        }
        // A partial set is released as a whole, which makes the next frame try again; the warning
        // is therefore limited to one in 5 seconds.
        if (!SwsContext_prm || !SwsFrame_prm || u.av_frame_get_buffer_fm(SwsFrame_prm, 32) < 0) {
            rendererLog().warnEvery(std::chrono::seconds(5), "video renderer: no scaler from %dx%d to %dx%d",
                                    frame->width, frame->height, target.width, target.height);
            releaseScaler();
            return nullptr;
        }
        scalerSource_[0] = frame->width;
        scalerSource_[1] = frame->height;
        scalerSource_[2] = frame->format;
    }
    ff().swScale.sws_scale_fm(SwsContext_prm, frame->data, frame->linesize, 0, frame->height, SwsFrame_prm->data,
                              SwsFrame_prm->linesize);
    // Keeps the presentation time visible to the render event, as on the path without scaling.
    SwsFrame_prm->pts = frame->pts;
    return SwsFrame_prm;
}

// Other render formats reach the render event only; drawing takes planar 4:2:0.
void TVideoRenderer::present(const AVFrame* frame) {
    if (!Started_b8m || !Direct3D_tm || frame->format != AV_PIX_FMT_YUV420P)
        return;
    if (D3DHandle_u64m == 0)
        openHandle();
    if (D3DHandle_u64m == 0)
        return;
    // The presenter keeps YV12 order: the Cr plane second, the Cb plane third.
    const RYV12Picture picture{frame->width,   frame->height,      frame->data[0], frame->linesize[0],
                               frame->data[2], frame->linesize[2], frame->data[1], frame->linesize[1]};
    const int32_t result = Direct3D_tm->StretchDraw(D3DHandle_u64m, picture);
    // This picture is not drawn again; the next one finds no handle and opens a new one on the
    // current window.
    if (result == kPresentFailed || result == kPresentSizeChanged || result == kDeviceLost)
        closeHandle();
}

// Does nothing when a handle is open, so Start and present() can both call it.
void TVideoRenderer::openHandle() {
    const uint64_t window = targetWindow();
    if (Direct3D_tm && window != 0 && D3DHandle_u64m == 0)
        D3DHandle_u64m = Direct3D_tm->OpenD3D(window);
}

void TVideoRenderer::closeHandle() {
    // The exchange hands the value to one caller only, so a handle is not closed twice.
    if (const uint64_t handle = D3DHandle_u64m.exchange(0); handle != 0 && Direct3D_tm)
        Direct3D_tm->CloseD3D(handle);
}

void TVideoRenderer::releaseScaler() {
    if (SwsContext_prm)
        ff().swScale.sws_freeContext_fm(SwsContext_prm);
    SwsContext_prm = nullptr;
    if (SwsFrame_prm)
        ff().avUtil.av_frame_free_fm(&SwsFrame_prm);
    SwsFrame_prm = nullptr;
    // Zeroed so that no later frame matches a scaler that is gone.
    scalerSource_[0] = scalerSource_[1] = scalerSource_[2] = 0;
}

void TVideoRenderer::giveBackCurrent() {
    if (CurrentRenderFame_tm && VideoDecoder_tm)
        VideoDecoder_tm->Free_Frame(CurrentRenderFame_tm);
    CurrentRenderFame_tm = nullptr;
}

// Called through the reader, not by the render pass. Until the pass has acknowledged, it may be
// using the frame, so a timeout leaves everything as it is. Afterwards the old frame is dropped,
// and paced_ = false lets the first picture from the new position show without waiting.
void TVideoRenderer::onSeek() {
    if (!seekAck_.Wait(*Reader_tm, Thread_Render_tm)) {
        rendererLog().error("video renderer: its thread did not acknowledge a seek within %lld ms",
                            static_cast<long long>(TSeekAck::kWaitLimit.count()));
        return;
    }
    giveBackCurrent();
    Current_pts_n64m = 0;
    PrevPts_n64m = 0;
    PrevTickCount_u64m = 0;
    paced_ = false;
}

}  // namespace mediaengine
