#include "host/contents/video_device_sources.h"

#include "host/contents/video_device_manager.h"
#include "host/contents/video_device_records.h"

namespace contents {

std::vector<panel::RCameraDeviceSource> cameraSources(const TVideoDeviceManager& manager) {
    std::vector<panel::RCameraDeviceSource> out;
    for (const auto& d : manager.List_VideoDevice_tp()) {
        if (!d || d->Channels_pr.empty()) continue;
        panel::RCameraDeviceSource s;
        s.DeviceID_u64 = d->Head_r.DeviceID_u64;
        s.DeviceKind_e16 = d->Head_r.DeviceKind_e16;
        s.Online_b8 = d->Head_r.Online_b8 != 0;
        s.Host_s16 = d->Host_pc16;
        s.ProtocolName_s16 = GetProtocolName_ByDeviceKind(d->Head_r.DeviceKind_e16);
        for (const auto& c : d->Channels_pr)
            if (c) s.Channels.push_back({c->Head_r.Channel_u16, c->Head_r.CameraKind_u8, c->Name_pc16});
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace contents
