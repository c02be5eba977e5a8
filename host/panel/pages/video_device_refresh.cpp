/*
 * Keeps one tile per camera channel, in the order of the devices and their channels. The full
 * refresh fills each tile and leaves a Camera_r record in it; the online refresh later uses that
 * record to find the tile's device, so it can renew pictures without the channel data.
 */
#include "host/panel/pages/video_device_refresh.h"

#include <cmath>

#include "host/panel/kit/image.h"
#include "host/panel/tiles/video_device_list_view.h"

namespace panel {

namespace {

constexpr int32_t kListMargin = 24;
constexpr int32_t kColumns = 3;

// Returns the first match as a pointer into the vector, valid only while the vector is unchanged,
// or null for an unknown id.
const RCameraDeviceSource* deviceOf(const std::vector<RCameraDeviceSource>& devices, uint64_t id) {
    for (const auto& d : devices)
        if (d.DeviceID_u64 == id) return &d;
    return nullptr;
}

void showPicture(TVideoDeviceViewItem& item, uint8_t cameraKind, bool online) {
    item.Image_tp()->LoadPNGFromResourceName(cameraPictureName(cameraKind, online));
}

}  // namespace

// An unlisted kind falls back to the plain camera: kind 7 offline gives "Camera_Dic".
QString cameraPictureName(uint8_t cameraKind, bool online) {
    const char* face = cameraKind == 1 ? "PTZCamera" : cameraKind == 2 ? "DomeCamera" : "Camera";
    return QString::fromLatin1(face) + (online ? "_On" : "_Dic");
}

QString cameraInfoText(const RCameraDeviceSource& device, const RCameraChannelSource& channel) {
    return QString::number(channel.Channel_u16) + " [" + QString::fromStdU16String(device.ProtocolName_s16) + "]\n" +
           QString::fromStdU16String(device.Host_s16);
}

void RefreshVideoDeviceList(TVideoDeviceListView& list, const std::vector<RCameraDeviceSource>& devices) {
    if (devices.empty()) {
        list.Clear_ViewItem();
        list.Do_ItemChange_ToBXOG();
        return;
    }
    // A list 984 wide leaves 960 for three columns, so tiles are 320 by 256. A list narrower than
    // the margin still gets a width of 1.
    const int32_t width = std::max(1, (list.width() - kListMargin) / kColumns);
    const auto height = static_cast<int32_t>(std::lround(width * 3.2 / 4));
    int32_t used = 0;
    for (const auto& device : devices) {
        for (const auto& channel : device.Channels) {
            // used is the next tile to fill. An existing tile is reused without a new size, and a
            // failed add does not advance the count, so no gap arises.
            TVideoDeviceViewItem* item = list.Get_ViewItem(used);
            if (item == nullptr) item = list.Add_ViewItem(width, height);
            if (item == nullptr) continue;
            ++used;
            showPicture(*item, channel.CameraKind_u8, device.Online_b8);
            item->SetName_s16p(QString::fromStdU16String(channel.Name_s16));
            item->SetInfo_s16p(cameraInfoText(device, channel));
            item->Camera_r = RCameraTile{device.DeviceID_u64, device.DeviceKind_e16,
                                         static_cast<uint8_t>(device.Online_b8 ? 1 : 0), channel.Channel_u16,
                                         channel.CameraKind_u8, channel.Name_s16, device.Host_s16};
        }
    }
    while (list.ItemCount_n32p() > used) list.Del_ViewItem(list.ItemCount_n32p() - 1);
    list.Do_ItemChange_ToBXOG();
}

void RefreshVideoDeviceOnline(TVideoDeviceListView& list, const std::vector<RCameraDeviceSource>& devices) {
    for (int32_t i = 0; i < list.ItemCount_n32p(); ++i) {
        TVideoDeviceViewItem* item = list.Get_ViewItem(i);
        if (item == nullptr || !item->Camera_r) continue;
        const RCameraDeviceSource* device = deviceOf(devices, item->Camera_r->DeviceID_u64);
        // A device no longer in the list shows as offline; its tile stays until the next full
        // refresh.
        const bool online = device != nullptr && device->Online_b8;
        item->Camera_r->Online_b8 = online ? 1 : 0;
        showPicture(*item, item->Camera_r->CameraKind_u8, online);
    }
    list.Do_ItemChange_ToBXOG();
}

}  // namespace panel
