#pragma once
// The console's keeper of the current host's network cameras: the host's
// device list (1 / 253) and the devices its camera program found online
// (1 / 250), as the host pushes them, the 253 the settings form sends back,
// and the queries that make the host push them again. It keeps no file: the
// list lives on the host. The records, decoders and the protocol table are
// the host's own (host/contents/video_device_records.h). The touch console
// uses it with its own sender and current host.
//
// The lists are replaced on the main thread (the window's host messages);
// the lock keeps a reader on another thread from seeing a list half gone.
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "common/base/message.h"
#include "console/multi/zrpw_info.h"
#include "host/contents/video_device_records.h"
#include "platform/log.h"

namespace console {

constexpr uint16_t kSubVideoDeviceStates = 482;
constexpr uint16_t kSubOnlineVideoDevices = 483;
constexpr uint16_t kSubReloadVideoDevices = 855;
constexpr uint16_t kSubVideoDeviceList = 253;
constexpr uint16_t kSubOnlineVideoDeviceList = 250;
constexpr uint16_t kSubCameraChannelList = 252;

class TVideoDeviceManager {
public:
    struct Links {
        std::function<PZRPWInfo()> currentHost;
        // SendDataToBXOG: the message's size when it all went.
        std::function<int64_t(const PZRPWInfo& host, std::span<const uint8_t> message)> send;
        // Window message 44044 to the main form (both parameters 0).
        std::function<void()> postDeviceStates;
        uint16_t sender = kComponentMultiConsole;
    };

    explicit TVideoDeviceManager(Links links);
    TVideoDeviceManager(const TVideoDeviceManager&) = delete;
    TVideoDeviceManager& operator=(const TVideoDeviceManager&) = delete;

    void Refresh() {}
    // Takes the list over; nullopt (nil) empties.
    void Update_VideoDevices(std::optional<contents::VideoDeviceList> list);
    // Takes the records of a non-empty list, leaving it empty; an empty list changes nothing.
    void Update_OnlineVideoDevices(contents::OnlineDeviceList& list);
    // The host's pushes: count (Value_n32) and the bytes after the head. A
    // list that is not whole leaves the kept one (only count 0 empties it).
    bool OnDeviceList(int32_t count, std::span<const uint8_t> body);
    bool OnOnlineList(int32_t count, std::span<const uint8_t> body);
    void Clear();

    // Deep copies, for an editor that changes and frees them.
    contents::VideoDeviceList CopyVideoDevices() const;
    // Copies of the online devices that match no local device by IP value and port.
    std::vector<contents::RVideoDevice_Online> GetVideoDevice_NewOnline() const;
    // The channel record, valid until the next update; null when unknown. Main thread.
    contents::RVideoDevice_Channel* GetCameraInfo(uint64_t deviceId, uint16_t channel);
    // Whether the channel's device is online; nullopt for an unknown channel.
    std::optional<bool> ChannelOnline(uint64_t deviceId, uint16_t channel) const;
    size_t DeviceCount() const;
    size_t OnlineCount() const;

    // Each local device named in the states takes its online flag and the
    // reporter's address; then 44044.
    void RefreshOnlineState(const contents::DeviceStateList& states, const sockaddr_in& peer);

    // With the 253 head (also for an empty list: 24 bytes, count 0), or the
    // bare body (nothing for an empty list).
    std::vector<uint8_t> EncodeDeviceData_VideoDevice_Local(const contents::VideoDeviceList& list,
                                                            bool Msg_b8i) const;

    // To the current host while it is logged in; false when nothing went.
    bool GetVideoDeviceStateList_FromQDMX();
    bool GetOnlineVideoDeviceList_FromQDMX();
    bool Reload_ToQDMX();
    // The whole list as 253, sent to the current host while it is logged in.
    bool SendVideoDevices(const contents::VideoDeviceList& list);

private:
    PZRPWInfo loggedInHost() const;
    bool sendWhole(const PZRPWInfo& host, std::span<const uint8_t> message);

    const Links links_;
    mutable std::mutex CS_tm;  // guards List_VideoDevice_Local_tm and List_OnlineVideoDevice_tm
    contents::VideoDeviceList List_VideoDevice_Local_tm;
    contents::OnlineDeviceList List_OnlineVideoDevice_tm;
    platform::Log log_{"console.cameras"};
};

}  // namespace console
