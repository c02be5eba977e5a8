#pragma once
// One shown capture input: its stream's frames drawn into a viewer's window
// through the renderer, on the stream's thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include "host/core/capture/capture_backend.h"
#include "host/core/capture/decoded_frame.h"
#include "host/core/capture/video_input_info.h"

class TDirect3D;

// Frame halving of the host's settings, read when a preview starts.
struct TInputFrameLimit {
    bool AllInputs = false;   // LimitFPS_AllInput
    bool CardInputs = false;  // LimitFPS_Input: only the capture card named below
};
// The capture card whose frames LimitFPS_Input halves, found in the input's name.
inline constexpr std::u16string_view kFrameLimitedCard = u"LT8504-HDMI Card";

class TVideoIntupter {
public:
    TVideoIntupter(TDirect3D& renderer, TInputFrameLimit limit);
    ~TVideoIntupter();  // stops the stream and closes the renderer handle
    TVideoIntupter(const TVideoIntupter&) = delete;
    TVideoIntupter& operator=(const TVideoIntupter&) = delete;

    // False for window 0, an input without a default format, or a device that
    // does not open.
    bool StartPreview(uint64_t PlayWindow_u64i, const RVideoInputInfo* InputInfo_pri, ICaptureBackend& backend,
                      const TCaptureDevice& device);
    void Run();
    void StopPreview();

    const RVideoInputInfo* InputInfo_prp() const { return InputInfo_prm; }
    // The frame description handed to the renderer (its size and kind).
    const RDecoded_YV12& Frame_rp() const { return ARGB_rm; }
    // The renderer handle the frames go to now (0 before the first frame).
    int32_t D3DHandle_n32p() const { return D3DHandle_n32m; }
    uint64_t FramesSeen() const { return framesSeen_; }
    uint64_t FramesDrawn() const { return framesDrawn_; }
    // Draws that failed; each one made the next frame open a fresh handle.
    uint64_t DrawsFailed() const { return drawsFailed_; }

private:
    // The stream thread's work per frame.
    void OnFrame(const uint8_t* data, size_t length);

    TDirect3D& renderer_;
    const TInputFrameLimit limit_;
    const RVideoInputInfo* InputInfo_prm = nullptr;
    uint64_t PlayWindow_u64m = 0;
    bool IsCard_LT8504_b8m = false;
    std::atomic<int32_t> D3DHandle_n32m{0};  // changed by the stream thread only while it runs
    // Below: touched by the stream thread only while it runs.
    RDecoded_YV12 ARGB_rm;  // DecodedSize_u32: 1 RGB frames, 0 YUY2 frames
    bool CanDraw_b8m = false;
    std::unique_ptr<ICaptureStream> stream_;
    std::atomic<uint64_t> framesSeen_{0};
    std::atomic<uint64_t> framesDrawn_{0};
    std::atomic<uint64_t> drawsFailed_{0};
};
