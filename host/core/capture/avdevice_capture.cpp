/*
 * Lists capture devices and opens streams on them, with V4L2 nodes and FFmpeg filter graphs behind
 * one device type. A prefix in the device's Url tells the two apart: ListDevices writes it and
 * inputFor strips it again when Open needs the FFmpeg input.
 */
#include "host/core/capture/avdevice_capture.h"

#include "host/core/capture/avdevice_stream.h"
#include "host/core/capture/video_subtypes.h"
#include "platform/video_devices.h"

namespace {

constexpr std::string_view kLavfiPrefix = "lavfi:";

// FFmpeg's names for the device formats it can ask a V4L2 driver for.
std::string v4l2InputFormat(uint32_t code) {
    using platform::fourcc;
    if (code == fourcc('Y', 'U', 'Y', 'V')) return "yuyv422";
    if (code == fourcc('U', 'Y', 'V', 'Y')) return "uyvy422";
    if (code == fourcc('M', 'J', 'P', 'G')) return "mjpeg";
    if (code == fourcc('Y', 'U', '1', '2')) return "yuv420p";
    if (code == fourcc('B', 'G', 'R', '3')) return "bgr24";
    if (code == fourcc('X', 'R', '2', '4')) return "bgr0";
    if (code == fourcc('A', 'R', '2', '4')) return "bgra";
    // An empty name makes inputFor leave out input_format, so the demuxer picks the format.
    return {};
}

TAvInput inputFor(const TCaptureDevice& device, const TCaptureFormat& format) {
    // A prefix test: "lavfi:testsrc2=rate=25" becomes the graph "testsrc2=rate=25". It gets no
    // options, as the graph itself fixes size and rate.
    if (device.Url.rfind(kLavfiPrefix, 0) == 0) return {"lavfi", device.Url.substr(kLavfiPrefix.size()), {}};
    TAvInput in{"video4linux2", device.Url, {}};
    in.Options["video_size"] = std::to_string(format.Width) + "x" + std::to_string(format.Height);
    if (const std::string f = v4l2InputFormat(format.Fourcc); !f.empty()) in.Options["input_format"] = f;
    // Frame time is in units of 100 ns, so 400000 gives "10000000/400000", which is 25 frames a
    // second. Passing the fraction avoids rounding; zero leaves the rate to the driver.
    if (format.FrameTime100ns > 0)
        in.Options["framerate"] = "10000000/" + std::to_string(format.FrameTime100ns);
    return in;
}

}  // namespace

TAvDeviceCapture::TAvDeviceCapture(std::vector<TLavfiSource> lavfiSources)
    : lavfiSources_(std::move(lavfiSources)) {}

std::vector<TCaptureDevice> TAvDeviceCapture::ListDevices() {
    std::vector<TCaptureDevice> out;
    for (const platform::VideoDevice& d : platform::listVideoCaptureDevices()) {
        TCaptureDevice device{d.name, d.path, {}};
        for (const auto& f : d.formats)
            device.Formats.push_back({f.fourcc, std::string(SubtypeName(f.fourcc)), f.width, f.height, f.frameTime100ns});
        out.push_back(std::move(device));
    }
    for (const TLavfiSource& s : lavfiSources_) {
        TCaptureDevice device{s.Name, std::string(kLavfiPrefix) + s.Graph, {}};
        TCaptureFormat format;
        // Probing really opens the source, so listing can block for a while on each one.
        if (!ProbeAvInput({"lavfi", s.Graph, {}}, format)) continue;
        device.Formats.push_back(format);
        out.push_back(std::move(device));
    }
    return out;
}

std::unique_ptr<ICaptureStream> TAvDeviceCapture::Open(const TCaptureDevice& device, const TCaptureFormat& format,
                                                       FOnCaptureFrame onFrame) {
    // Only "YUY2" is delivered as such; a stream of any other subtype hands out four-byte BGRA
    // pixels. Frames may reach onFrame before Open has returned, since Run starts the capture
    // thread.
    auto stream = std::make_unique<TAvCaptureStream>(inputFor(device, format), format.Subtype == "YUY2",
                                                     format.Width, format.Height, std::move(onFrame));
    if (!stream->Run()) return nullptr;
    return stream;
}
