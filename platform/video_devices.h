#pragma once
// The video capture devices plugged into this machine (V4L2 nodes /dev/videoN
// that capture frames), each with what it can deliver. Listed on request;
// nothing watches for devices that come or go.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct VideoDeviceFormat {
    uint32_t fourcc = 0;  // the V4L2 pixel format code
    int32_t width = 0;
    int32_t height = 0;
    int64_t frameTime100ns = 0;  // shortest frame time at that size; 0 when the device does not say
};

struct VideoDevice {
    std::string path;  // /dev/videoN: what a grabber opens
    std::string name;  // the card's name, as the device reports it
    std::vector<VideoDeviceFormat> formats;  // in the device's order, sizes largest last
};

// Capture-capable nodes in number order; nodes that do not open (busy, no
// permission) or only carry metadata are left out.
std::vector<VideoDevice> listVideoCaptureDevices();

// V4L2's four-character code of four letters, as the device reports it.
constexpr uint32_t fourcc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

}  // namespace platform
