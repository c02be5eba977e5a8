#pragma once
// One capture stream over libavdevice: the device is opened by the caller's
// thread (so a device that does not open is known at once) and read, decoded
// and converted on the stream's own thread until Stop.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "host/core/capture/capture_backend.h"

struct TAvInput {
    std::string Demuxer;  // "video4linux2", "lavfi"
    std::string Url;
    std::map<std::string, std::string> Options;  // demuxer options (size, format, rate)
};

struct TAvSession;

class TAvCaptureStream : public ICaptureStream {
public:
    // Packed frames of width x height: YUY2 when yuy2, else bottom-up 32-bit RGB.
    TAvCaptureStream(TAvInput input, bool yuy2, int32_t width, int32_t height, FOnCaptureFrame onFrame);
    ~TAvCaptureStream() override;

    bool Run() override;
    void Stop() override;

private:
    void Loop(TAvSession& session);
    bool Deliver(TAvSession& session, const struct AVFrame& frame);

    const TAvInput input_;
    const bool yuy2_;
    const int32_t width_;
    const int32_t height_;
    const FOnCaptureFrame onFrame_;
    std::unique_ptr<TAvSession> session_;  // open while the thread runs
    std::atomic<bool> stop_{false};      // the thread's stop request
    std::thread thread_;
};

// Opens input (up to 5 s) and reads the first video stream's size, pixel
// format and rate; false when it does not open.
bool ProbeAvInput(const TAvInput& input, TCaptureFormat& format);
// The short name (video_subtypes.h) of an FFmpeg pixel format; empty when none.
std::string SubtypeOfPixelFormat(int pixelFormat);
