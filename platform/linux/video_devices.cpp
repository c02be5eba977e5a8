#include "platform/video_devices.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/log.h"

namespace platform {
namespace {

const Log gLog("video-devices");

int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

int64_t shortestFrameTime(int fd, uint32_t pixelFormat, uint32_t w, uint32_t h) {
    int64_t best = 0;
    for (uint32_t i = 0;; ++i) {
        v4l2_frmivalenum iv{};
        iv.index = i;
        iv.pixel_format = pixelFormat;
        iv.width = w;
        iv.height = h;
        if (xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &iv) < 0) break;
        const v4l2_fract f = iv.type == V4L2_FRMIVAL_TYPE_DISCRETE ? iv.discrete : iv.stepwise.min;
        if (f.denominator == 0) break;
        const int64_t t = int64_t(f.numerator) * 10'000'000 / f.denominator;
        if (best == 0 || t < best) best = t;
        if (iv.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
    }
    return best;
}

void addSizes(int fd, uint32_t pixelFormat, std::vector<VideoDeviceFormat>& out) {
    for (uint32_t i = 0;; ++i) {
        v4l2_frmsizeenum fs{};
        fs.index = i;
        fs.pixel_format = pixelFormat;
        if (xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &fs) < 0) break;
        uint32_t w = fs.discrete.width, h = fs.discrete.height;
        // Stepwise devices take any size up to the largest: that one stands for them.
        if (fs.type != V4L2_FRMSIZE_TYPE_DISCRETE) w = fs.stepwise.max_width, h = fs.stepwise.max_height;
        out.push_back({pixelFormat, int32_t(w), int32_t(h), shortestFrameTime(fd, pixelFormat, w, h)});
        if (fs.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
    }
}

std::optional<VideoDevice> readDevice(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        gLog.warn("%s does not open (%s), left out", path.c_str(), strerror(errno));
        return std::nullopt;
    }
    std::optional<VideoDevice> device;
    v4l2_capability cap{};
    if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
        const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (caps & V4L2_CAP_VIDEO_CAPTURE) {
            device = VideoDevice{path, reinterpret_cast<const char*>(cap.card), {}};
            for (uint32_t i = 0;; ++i) {
                v4l2_fmtdesc fd_desc{};
                fd_desc.index = i;
                fd_desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
                if (xioctl(fd, VIDIOC_ENUM_FMT, &fd_desc) < 0) break;
                addSizes(fd, fd_desc.pixelformat, device->formats);
            }
        }
    }
    ::close(fd);
    return device;
}

int nodeNumber(const std::string& name) {
    return std::atoi(name.c_str() + 5);  // after "video"
}

}  // namespace

std::vector<VideoDevice> listVideoCaptureDevices() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) == 0 && name.size() > 5 &&
            std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return nodeNumber(a) < nodeNumber(b); });
    std::vector<VideoDevice> out;
    for (const auto& name : names)
        if (auto d = readDevice("/dev/" + name)) out.push_back(std::move(*d));
    return out;
}

}  // namespace platform
