/*
 * Builds the three camera messages a test can push to a console, using the host's own encoders and
 * tile view so that the bytes follow the real format. Two are encoded as bodies and put behind a
 * head by withHead; the third is captured from the view's send callback and returned as it came.
 * The camera id, channel numbers and names are the same in the device list and the tiles, so keep
 * them in step when changing either.
 */
#pragma once
// The host's camera pushes for a fake control server to pass on.
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "common/base/message.h"
#include "host/contents/video_device_records.h"
#include "host/panel/tiles/video_device_list_view.h"

namespace touch_test {

// The head's size field covers head and body together, while count goes into Value_n32.
inline std::vector<uint8_t> withHead(uint16_t subType, int32_t count, const std::vector<uint8_t>& body) {
    auto head = makeHead(kMainQuery, subType, kComponentHost, kComponentControlServer,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n32 = count;
    auto bytes = head.bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The host's camera lists as its encoders write them: one camera with two
// channels (253), one camera found online that the list lacks (250), and the
// panel's channel tiles (252).
inline std::vector<std::vector<uint8_t>> hostCameraPushes() {
    contents::VideoDeviceList devices;
    auto device = std::make_unique<contents::RVideoDevice>();
    device->Head_r.DeviceID_u64 = 0x21;
    // The lowest byte is the first part of the dotted address, so this is the address the tiles
    // below carry as text.
    device->Head_r.IPValue_u32 = 0x0200000A;
    device->Head_r.Port_u16 = 80;
    device->Name_pc16 = u"Gate";
    for (uint16_t n : {1, 2}) {
        auto c = std::make_unique<contents::RVideoDevice_Channel>();
        c->Head_r.DeviceID_u64 = 0x21;
        c->Head_r.Channel_u16 = n;
        c->Name_pc16 = n == 1 ? u"Tor" : u"Hof";
        // A plain pointer back to the owner. It stays valid when device is moved into the list,
        // because only the unique_ptr moves.
        c->VideoDevice_pr = device.get();
        device->Channels_pr.push_back(std::move(c));
    }
    device->Head_r.ChannelNodeCount_u16 = 2;
    devices.push_back(std::move(device));
    contents::OnlineDeviceList online;
    auto found = std::make_unique<contents::RVideoDevice_Online>();
    found->Head_r.IPValue_u32 = 0x0300000A;
    found->Head_r.Port_u16 = 8080;
    found->Head_r.ChannelCount_u16 = 1;
    online.push_back(std::move(found));

    std::vector<uint8_t> channels;
    // Each message sent replaces the one before, so channels ends up with the last.
    panel::TVideoDeviceListView tiles(nullptr, {[] { return true; }, [&channels](std::span<const uint8_t> m) {
                                                    channels.assign(m.begin(), m.end());
                                                    return int32_t(m.size());
                                                }});
    for (const auto& [n, name] : {std::pair{uint16_t{1}, u"Tor"}, std::pair{uint16_t{2}, u"Hof"}}) {
        auto* tile = tiles.Add_ViewItem(160, 152);
        tile->Camera_r = panel::RCameraTile{0x21, 0, 1, n, 0, name, u"10.0.0.2"};
    }
    tiles.Do_ItemChange_ToBXOG();
    return {withHead(253, 1, contents::EncodeDeviceBody(devices, contents::clearPassword, nullptr)),
            withHead(250, 1, contents::EncodeOnlineBody(online)), channels};
}

}  // namespace touch_test
