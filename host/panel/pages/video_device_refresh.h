#pragma once
// The camera grid of the operator panel rebuilt from the video device
// manager's local devices (message $AC0C with 1 and at creation), or only its
// online pictures renewed ($AC0C with 0). The manager's records are handed
// over as plain copies, so the panel needs nothing of the manager itself.
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace panel {

class TVideoDeviceListView;

struct RCameraChannelSource {
    uint16_t Channel_u16 = 0;
    uint8_t CameraKind_u8 = 0;  // 1 PTZ, 2 dome, other fixed
    std::u16string Name_s16;
};

struct RCameraDeviceSource {
    uint64_t DeviceID_u64 = 0;
    uint16_t DeviceKind_e16 = 0;
    bool Online_b8 = false;
    std::u16string Host_s16;
    std::u16string ProtocolName_s16;  // GetProtocolName_ByDeviceKind
    std::vector<RCameraChannelSource> Channels;  // in chain order
};

// "PTZCamera_On", "DomeCamera_Dic", "Camera_On" ...
QString cameraPictureName(uint8_t cameraKind, bool online);
// The channel number, " [", the protocol, "]", a line break and the host.
QString cameraInfoText(const RCameraDeviceSource& device, const RCameraChannelSource& channel);

// Tiles reused in order, added as needed, the rest deleted from the end;
// then the list reports itself to the control server.
void RefreshVideoDeviceList(TVideoDeviceListView& list, const std::vector<RCameraDeviceSource>& devices);
// Each tile's picture follows its device's online state; then the report.
void RefreshVideoDeviceOnline(TVideoDeviceListView& list, const std::vector<RCameraDeviceSource>& devices);

}  // namespace panel
