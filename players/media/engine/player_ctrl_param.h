#pragma once
// The play state one engine's threads share. Every field another thread reads
// while playing is an atomic; the two events are set before Play and called
// on the engine's threads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window_painter.h"

struct AVFrame;

namespace mediaengine {

// A control whose native window the renderer draws into, for callers that
// present a widget rather than a window id. Read from the render thread: an
// implementation keeps both answers in atomics that its own thread updates.
class TPresentedControl {
public:
    virtual ~TPresentedControl() = default;
    virtual uint64_t NativeWindow_uip() const = 0;         // 0: none
    virtual platform::WindowSize Size_rp() const = 0;       // the control's size now
};

enum EPlayStatus : int32_t {
    kPlayStatusEnded = 1,       // the end of the media was reached
    kPlayStatusSeekDone = 2,
};

// Speed codes of PlaySpeed_e8m.
enum EPlaySpeed : int8_t {
    kSpeedQuarter = -4,
    kSpeedHalf = -2,
    kSpeedNormal = 0,
    kSpeedDouble = 2,
    kSpeedFourTimes = 4,
};

class TPlayerCtrlParam {
public:
    using RenderFrameEvent = std::function<void(void* sender, const AVFrame* frame)>;
    using PlayStatusEvent = std::function<void(void* sender, int32_t status)>;

    static constexpr int32_t kMinZoomWidth = 192;
    static constexpr int32_t kMinZoomHeight = 128;
    static constexpr uint8_t kDefaultVolume = 50;

    TPlayerCtrlParam() = default;
    TPlayerCtrlParam(const TPlayerCtrlParam&) = delete;
    TPlayerCtrlParam& operator=(const TPlayerCtrlParam&) = delete;

    // Back to the state of a closed engine (events and zoom size stay).
    void Reset();
    // What Play starts from: running, normal speed, default volume, no times yet.
    void ResetForPlay();

    std::atomic<bool> Paused_b8m{false};
    std::atomic<int8_t> PlaySpeed_e8m{kSpeedNormal};
    std::atomic<uint8_t> AudioVolume_u8m{kDefaultVolume};
    std::atomic<bool> AudioPlaying_b8m{false};
    std::atomic<bool> VideoDecoding_b8m{false};
    std::atomic<int64_t> Current_pts_Audio_n64m{-1};
    std::atomic<int64_t> Current_pts_Video_n64m{0};
    std::atomic<int32_t> PicWidth_n32m{0};
    std::atomic<int32_t> PicHeight_n32m{0};
    std::atomic<bool> HW_Decode_b8m{false};
    std::atomic<bool> HW_FailToSoft_b8m{false};
    std::atomic<uint64_t> PlayWND_uim{0};
    std::atomic<const TPresentedControl*> PlayWND_tm{nullptr};
    std::atomic<int32_t> RenderFormat_e32m{0};  // an AVPixelFormat; 0 planar YUV 4:2:0
    std::atomic<bool> StartDecoded_b8m{false};
    std::atomic<uint64_t> PlayStartTime_u64m{0};

    int32_t ZoomToWidth_n32p() const { return ZoomToWidth_n32m.load(); }
    int32_t ZoomToHeight_n32p() const { return ZoomToHeight_n32m.load(); }
    // Values below 192 x 128 are raised to it (0 stays 0: no zoom size).
    void SetZoomToWidth_n32p(int32_t width);
    void SetZoomToHeight_n32p(int32_t height);

    // The URL and its zero-filled UTF-8 copy of (characters + 1) x 4 bytes,
    // rebuilt on every assignment.
    void SetMediaURL_s16p(const std::u16string& url);
    std::u16string MediaURL_s16p() const;
    std::vector<char> MediaURL_UTF8_pc8p() const;

    // Set from any thread, also while playing; called on the engine's threads.
    void SetOnRenderFrame(RenderFrameEvent event);
    void SetOnPlayStatus(PlayStatusEvent event);
    bool HasOnRenderFrame() const { return hasRenderFrame_.load(); }
    void RaisePlayStatus(void* sender, int32_t status) const;
    void RaiseRenderFrame(void* sender, const AVFrame* frame) const;

private:
    std::atomic<int32_t> ZoomToWidth_n32m{0};
    std::atomic<int32_t> ZoomToHeight_n32m{0};
    mutable std::mutex urlMutex_;  // guards MediaURL_s16m and MediaURL_UTF8_pc8m
    std::u16string MediaURL_s16m;
    std::vector<char> MediaURL_UTF8_pc8m;
    mutable std::mutex eventMutex_;  // guards OnRenderFrame and OnPlayStatus
    RenderFrameEvent OnRenderFrame;
    PlayStatusEvent OnPlayStatus;
    std::atomic<bool> hasRenderFrame_{false};
};

}  // namespace mediaengine
