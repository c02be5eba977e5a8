#pragma once
// The capture inputs' devices on Linux: V4L2 nodes, read through libavdevice,
// and optionally FFmpeg filter sources (lavfi) that stand in for a device
// where none is plugged in (test machines, demonstrations).
#include <string>
#include <vector>

#include "host/core/capture/capture_backend.h"

struct TLavfiSource {
    std::string Name;   // the device name it is listed under
    std::string Graph;  // a filter graph with one video output, e.g. "testsrc2=size=640x360:rate=25"
};

class TAvDeviceCapture : public ICaptureBackend {
public:
    explicit TAvDeviceCapture(std::vector<TLavfiSource> lavfiSources = {});

    // The V4L2 devices in node order, then each lavfi source that opens (one
    // format: what its graph gives).
    std::vector<TCaptureDevice> ListDevices() override;
    std::unique_ptr<ICaptureStream> Open(const TCaptureDevice& device, const TCaptureFormat& format,
                                         FOnCaptureFrame onFrame) override;

private:
    const std::vector<TLavfiSource> lavfiSources_;
};
