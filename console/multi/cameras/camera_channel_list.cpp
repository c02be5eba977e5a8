#include "console/multi/cameras/camera_channel_list.h"

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "host/contents/video_device_records.h"
#include "host/panel/kit/image.h"
#include "host/panel/pages/video_device_refresh.h"

namespace console {
namespace {

// Fixed fields and two empty counted strings: a count above what this many
// bytes can hold is a lie, whatever the strings say.
constexpr size_t kSmallestChannel = 8 + 2 + 1 + 2 + 1 + 2 + 2;

std::optional<panel::RCameraTile> readChannel(common::ByteReader& r) {
    panel::RCameraTile c;
    c.DeviceID_u64 = r.u64();
    c.DeviceKind_e16 = r.u16();
    c.Online_b8 = r.u8();
    c.Channel_u16 = r.u16();
    c.CameraKind_u8 = r.u8();
    if (r.failed()) return std::nullopt;
    auto name = readCountedString(r);
    auto host = name ? readCountedString(r) : std::nullopt;
    if (!host) return std::nullopt;
    c.ChannelName_s16 = std::move(*name);
    c.Host_s16 = std::move(*host);
    return c;
}

}  // namespace

std::vector<panel::RCameraTile> decodeCameraChannels(int32_t count, std::span<const uint8_t> data) {
    std::vector<panel::RCameraTile> out;
    if (count <= 0) return out;
    const size_t most = std::min<size_t>(size_t(count), data.size() / kSmallestChannel);
    common::ByteReader r(data);
    for (size_t i = 0; i < most; ++i) {
        auto channel = readChannel(r);
        if (!channel) break;
        out.push_back(std::move(*channel));
    }
    return out;
}

QString cameraChannelInfo(const panel::RCameraTile& channel) {
    return QString::number(channel.Channel_u16) + QStringLiteral(" [") +
           QString::fromStdU16String(contents::GetProtocolName_ByDeviceKind(channel.DeviceKind_e16)) +
           QStringLiteral("]");
}

TVideoDeviceListView::TVideoDeviceListView(QWidget* owner) : panel::TVideoDeviceListView(owner) {}

int32_t TVideoDeviceListView::DecodeItemListData(int32_t count, std::span<const uint8_t> data) {
    Show(decodeCameraChannels(count, data));
    return ItemCount_n32p();
}

void TVideoDeviceListView::Show(const std::vector<panel::RCameraTile>& channels) {
    int32_t used = 0;
    for (const auto& channel : channels) {
        panel::TVideoDeviceViewItem* item = Get_ViewItem(used);
        if (!item) item = Add_ViewItem(kItemWidth, kItemHeight);
        if (!item) continue;
        ++used;
        item->Camera_r = channel;
        item->SetName_s16p(QString::fromStdU16String(channel.ChannelName_s16));
        item->SetInfo_s16p(cameraChannelInfo(channel));
        item->Image_tp()->LoadPNGFromResourceName(panel::cameraPictureName(channel.CameraKind_u8, channel.Online_b8));
    }
    while (ItemCount_n32p() > used) Del_ViewItem(ItemCount_n32p() - 1);
}

void TVideoDeviceListView::showOnline(panel::TVideoDeviceViewItem& item, bool online) {
    item.Camera_r->Online_b8 = online ? 1 : 0;
    item.Image_tp()->LoadPNGFromResourceName(panel::cameraPictureName(item.Camera_r->CameraKind_u8, online));
}

void TVideoDeviceListView::RefreshOnline(const OnlineOf& onlineOf) {
    if (!onlineOf) return;
    for (int32_t i = 0; i < ItemCount_n32p(); ++i) {
        panel::TVideoDeviceViewItem* item = Get_ViewItem(i);
        if (!item || !item->Camera_r) continue;
        const auto online = onlineOf(item->Camera_r->DeviceID_u64, item->Camera_r->Channel_u16);
        if (online && *online != (item->Camera_r->Online_b8 != 0)) showOnline(*item, *online);
    }
}

void TVideoDeviceListView::Clear() { Clear_ViewItem(); }

std::vector<panel::RCameraTile> TVideoDeviceListView::Channels() const {
    std::vector<panel::RCameraTile> out;
    for (int32_t i = 0; i < ItemCount_n32p(); ++i)
        if (const auto* item = Get_ViewItem(i); item && item->Camera_r) out.push_back(*item->Camera_r);
    return out;
}

panel::TVideoDeviceViewItem* TVideoDeviceListView::FindItem(uint64_t deviceId, uint16_t channel) const {
    for (int32_t i = 0; i < ItemCount_n32p(); ++i) {
        auto* item = Get_ViewItem(i);
        if (item && item->Camera_r && item->Camera_r->DeviceID_u64 == deviceId &&
            item->Camera_r->Channel_u16 == channel)
            return item;
    }
    return nullptr;
}

}  // namespace console
