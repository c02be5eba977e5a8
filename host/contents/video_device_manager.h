#pragma once
// The host's one keeper of network cameras: the operator's list (the device
// file System/VDL/VDL.ifm), the list camwatch found on the network, and
// camwatch itself, which the manager starts and asks to play a channel into a
// viewer's window. camwatch's reports and the consoles' edits reach it on the
// main thread (the command port's rows); the lists go out to the
// sub-controller and the control server after each change.
//
// Preview handles are entries of a table naming the device and channel, not
// addresses: a stale or forged handle finds nothing, and a reload between a
// start and its stop leaves the stop harmless.
#include <netinet/in.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "common/base/window_messages.h"
#include "host/contents/video_device_records.h"
#include "platform/log.h"
#include "platform/secret_store.h"

namespace contents {

// Message numbers of the cameras.
constexpr uint16_t kSubOnlineDevices = 250;
constexpr uint16_t kSubDeviceStates = 251;
constexpr uint16_t kSubDeviceList = 253;
constexpr uint16_t kSubStartPreview = 853;
constexpr uint16_t kSubStopPreview = 854;
constexpr uint16_t kSubReloadDevices = 855;
constexpr size_t kPreviewMessageSize = 40;

struct RAddrIn_CWP {
    uint64_t CWP_ID_u64 = 0;  // 0 until camwatch logged in
    sockaddr_in PeerAddrIn_r{};
};

struct VideoDeviceStats {
    uint64_t Quarantined = 0;     // device files that failed their checks
    uint64_t BadReports = 0;      // camwatch bodies that did not decode whole
    uint64_t BadLists = 0;        // consoles' lists that did not decode whole
    uint64_t PreviewsRefused = 0;
    uint64_t StopsIgnored = 0;    // stale or unknown handles
};

class TVideoDeviceManager {
public:
    struct Settings {
        std::filesystem::path hostDir;    // camwatch lies at Bin/KWX/camwatch under it
        std::filesystem::path systemDir;  // the device file lies at VDL/VDL.ifm under it
        std::filesystem::path keyFile = platform::SecretStore::defaultKeyFile();
        bool startCamwatch = true;
    };
    struct Links {
        // From the command port to an address (camwatch).
        std::function<int32_t(const sockaddr_in& to, std::span<const uint8_t> message)> sendTo;
        // To the peers; each sends only while its peer is logged in.
        std::function<int32_t(std::span<const uint8_t> message)> sendToQFW, sendToBXOG;
        std::function<bool()> controlServerLoggedIn;
        std::function<void(int message, int64_t wParam, int64_t lParam)> postToPanel;
    };

    TVideoDeviceManager(Settings settings, Links links);
    ~TVideoDeviceManager();  // ends the camwatch it started
    TVideoDeviceManager(const TVideoDeviceManager&) = delete;
    TVideoDeviceManager& operator=(const TVideoDeviceManager&) = delete;

    void Refresh();
    // Writes the list (sealed passwords, owner-only file); an empty list
    // deletes the file. False when nothing could be written.
    bool Save_VideoDevice(const VideoDeviceList& list);
    bool Resave();
    void Reload_ToCWP();
    void Reload_ToQFW();
    void Do_VideoDeviceList_ToBXOG();
    void Do_OnlineDeviceInfo_ToBXOG();

    // Empty when there is nothing to send (no devices online, no states).
    std::vector<uint8_t> EncodeOnlineDeviceData_ToQFW(uint16_t receiver = 30007) const;
    std::vector<uint8_t> EncodeOnlineStateData_ToQFW() const;
    std::vector<uint8_t> EncodeVideoDeviceList() const;  // message 253, clear passwords

    void RefreshOnlineState(const DeviceStateList& states, const sockaddr_in& peer);
    // Takes the records of a non-empty list (leaving it empty); an empty one changes nothing.
    void Update_OnlineVideoDevices(OnlineDeviceList& list);
    // Online records that match no local device by IP and port; they stay the manager's.
    std::vector<const RVideoDevice_Online*> GetVideoDevice_NewOnline() const;
    // The channel record, valid until the next Refresh; null when unknown.
    RVideoDevice_Channel* GetCameraInfo(uint64_t deviceId, uint16_t channel);

    // 0 unless the channel is one of the list's, its device has a camwatch
    // address, it does not play yet and window is not 0.
    uint32_t StartPreview(RVideoDevice_Channel* channel, uint32_t window, uint32_t context);
    void StopPreview(uint32_t handle);

    // The command port's messages, on the main thread.
    void OnCamwatchLogin(std::span<const uint8_t> message, const sockaddr_in& peer);
    void OnOnlineReport(std::span<const uint8_t> message);
    void OnStateReport(std::span<const uint8_t> message, const sockaddr_in& peer);
    // A console's list (253): saved, reloaded and told to everyone; false
    // (nothing changed) when it does not decode whole.
    bool ReplaceFromConsole(std::span<const uint8_t> message);
    // 855 from a console: reload and tell camwatch and the sub-controller.
    void ReloadFromConsole();

    RAddrIn_CWP AddrIn_CWP_rp() const;
    void SetAddrIn_CWP_rp(const RAddrIn_CWP& addr);
    const VideoDeviceList& List_VideoDevice_tp() const { return local_; }
    const OnlineDeviceList& List_OnlineVideoDevice_tp() const { return online_; }
    const std::filesystem::path& LocalSetFile_s16p() const { return file_; }
    uint64_t CamwatchId() const { return camwatchId_; }
    int CamwatchPid() const { return camwatchPid_; }
    VideoDeviceStats Stats() const { return stats_; }

private:
    struct PreviewEntry {
        uint64_t deviceId;
        uint16_t channel;
        uint16_t deviceKind;
        uint32_t window;
        uint32_t context;
        sockaddr_in peer;
    };
    std::optional<VideoDeviceList> Load_VideoDevice();
    void quarantine(const char* why);
    void openPasswords(VideoDeviceList& list);
    void startCamwatch();
    void send(const sockaddr_in& to, const std::vector<uint8_t>& message, int times);
    bool ownsChannel(const RVideoDevice_Channel* channel) const;

    const Settings settings_;
    const Links links_;
    const std::filesystem::path file_;
    // Made at the first password: a host without cameras never touches the key.
    const platform::SecretStore& secrets();
    std::optional<platform::SecretStore> secrets_;
    platform::Log log_{"cameras"};
    mutable std::recursive_mutex CS_tm;  // guards the lists and the camwatch address
    VideoDeviceList local_;
    OnlineDeviceList online_;
    RAddrIn_CWP AddrIn_CWP_rm;
    std::map<uint32_t, PreviewEntry> previews_;
    uint32_t lastHandle_ = 0;
    uint64_t camwatchId_ = 0;
    int camwatchPid_ = 0;
    VideoDeviceStats stats_;
};

}  // namespace contents
