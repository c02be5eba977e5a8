#pragma once
// The video device manager's local devices as the operator panel's camera
// grid takes them: plain copies, so the panel keeps no pointer into a list
// that the manager replaces at each reload.
#include <vector>

#include "host/panel/pages/video_device_refresh.h"

namespace contents {

class TVideoDeviceManager;

// Devices with at least one channel, channels in chain order.
std::vector<panel::RCameraDeviceSource> cameraSources(const TVideoDeviceManager& manager);

}  // namespace contents
