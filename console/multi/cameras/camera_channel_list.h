#pragma once
// The current host's camera channels in the main window (VideoDeviceListView_tc):
// the host panel's channel tiles in a list that keeps no file and sends
// nothing, filled from the channel list the host pushes (1 / 252) and carrying
// the id of the host it shows (0: none). Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "host/panel/tiles/video_device_list_view.h"

namespace console {

// The 252 body as panel::TVideoDeviceListView::EncodeVideoDeviceList writes
// it: per channel u64 device id, u16 device kind, u8 online, u16 channel, u8
// camera kind, counted channel name, counted host. count is the head's
// Value_n32 and may lie: the walk ends at the first record that does not fit
// in what remains, with the records that were whole.
std::vector<panel::RCameraTile> decodeCameraChannels(int32_t count, std::span<const uint8_t> data);

// What a tile shows under its picture: "<channel> [<protocol name>]".
QString cameraChannelInfo(const panel::RCameraTile& channel);

class TVideoDeviceListView : public panel::TVideoDeviceListView {
public:
    static constexpr int32_t kItemWidth = 160;
    static constexpr int32_t kItemHeight = 152;
    // Whether the device of a channel is online; nullopt when the host's
    // device list has no such channel (the tile keeps its mark).
    using OnlineOf = std::function<std::optional<bool>(uint64_t deviceId, uint16_t channel)>;

    explicit TVideoDeviceListView(QWidget* owner = nullptr);

    uint64_t ID_ZRPW_u64p() const { return ID_ZRPW_u64m; }
    void SetID_ZRPW_u64p(uint64_t id) { ID_ZRPW_u64m = id; }

    // The host's 252: tiles reused in order, new ones added, the extra ones
    // removed; count 0 empties the list. Gives the number of tiles.
    int32_t DecodeItemListData(int32_t count, std::span<const uint8_t> data);
    void Show(const std::vector<panel::RCameraTile>& channels);
    // 44044: each tile whose online state differs from its device's takes it.
    void RefreshOnline(const OnlineOf& onlineOf);
    void Clear();

    // Copies of the channels as shown, in order.
    std::vector<panel::RCameraTile> Channels() const;
    // The tile of a device's channel (a cycle team's camera entry names the
    // channel in its Port_u16); null when none.
    panel::TVideoDeviceViewItem* FindItem(uint64_t deviceId, uint16_t channel) const;

private:
    void showOnline(panel::TVideoDeviceViewItem& item, bool online);
    uint64_t ID_ZRPW_u64m = 0;
};

}  // namespace console
