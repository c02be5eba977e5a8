#pragma once
// TFrameInfo: one holder of the video decoder's fixed pool. Its frame is
// allocated once and refilled by the decoder, so playing allocates no frames.
#include <cstdint>
#include <limits>
#include <mutex>

struct AVFrame;

namespace mediaengine {

class TFrameInfo {
public:
    static constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();  // FFmpeg's no-time value

    TFrameInfo();
    ~TFrameInfo();
    TFrameInfo(const TFrameInfo&) = delete;
    TFrameInfo& operator=(const TFrameInfo&) = delete;

    AVFrame* Frame_prp() const { return Frame_prm; }
    // The frame's own presentation time (0 without frame).
    int64_t Pts_n64p() const;
    // Releases the frame's data; the time becomes the no-time value.
    void Unref();
    bool Idling() const { return !Used_b8m && !Valid_b8m; }

    AVFrame* Frame_prm = nullptr;
    int64_t Pts_n64m = kNoTime;  // ms, set by the decoder
    bool Used_b8m = false;
    bool Valid_b8m = false;
    std::mutex CS_tm;
    int64_t Tag_n64c = 0;
    void* Data_pc = nullptr;
};

}  // namespace mediaengine
