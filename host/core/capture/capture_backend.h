#pragma once
// Where the capture inputs' devices and frames come from: a list of devices
// with their formats, and per shown input a stream that hands every frame to a
// callback on the stream's own thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TCaptureFormat {
    uint32_t Fourcc = 0;   // the device's pixel code; 0 where the source has none
    std::string Subtype;   // short name (video_subtypes.h), empty when unknown
    int32_t Width = 0;
    int32_t Height = 0;
    int64_t FrameTime100ns = 0;  // 0 when the device does not say
};

struct TCaptureDevice {
    std::string Name;  // as the device calls itself
    std::string Url;   // what the backend opens (a device node, a source text)
    std::vector<TCaptureFormat> Formats;
};

// Frames as the renderer takes them: YUY2 top row first when the stream was
// opened for YUY2, otherwise 32-bit 0xAARRGGBB pixels bottom row first.
using FOnCaptureFrame = std::function<void(const uint8_t* data, size_t length)>;

class ICaptureStream {
public:
    virtual ~ICaptureStream() = default;
    // Starts delivering again after Stop; true when running.
    virtual bool Run() = 0;
    // Returns once no callback runs any more.
    virtual void Stop() = 0;
};

class ICaptureBackend {
public:
    virtual ~ICaptureBackend() = default;
    virtual std::vector<TCaptureDevice> ListDevices() = 0;
    // A running stream of frames of format's size (scaled when the device
    // delivers another), or nullptr when the device does not open.
    virtual std::unique_ptr<ICaptureStream> Open(const TCaptureDevice& device, const TCaptureFormat& format,
                                                 FOnCaptureFrame onFrame) = 0;
};
