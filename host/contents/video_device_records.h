#pragma once
// The records of the host's network cameras as the device file, camwatch and
// the consoles carry them, the protocol table, and the readers and writers of
// their bodies. Little-endian, packed; strings are the system's counted
// strings. Every reader checks each read and gives nothing for a body that
// does not hold exactly what it announces.
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace contents {

constexpr int32_t kVideoDeviceSign = 0x4B575853;
constexpr size_t kVideoDeviceHeadSize = 24;
constexpr size_t kChannelHeadSize = 16;
constexpr size_t kOnlineHeadSize = 20;
constexpr size_t kDeviceStateSize = 16;
constexpr uint16_t kUnknownDeviceKind = 32767;

struct RVideoDevice_Head {
    int32_t Sign_n32 = kVideoDeviceSign;
    uint32_t IPValue_u32 = 0;
    uint16_t Port_u16 = 0;
    uint16_t DeviceKind_e16 = 0;
    uint16_t ChannelNodeCount_u16 = 0;
    uint8_t Online_b8 = 0;  // run-time state: never taken from a file
    uint8_t Idle_u8 = 0;
    uint64_t DeviceID_u64 = 0;
};

struct RVideoDevice_Channel_Head {
    uint64_t DeviceID_u64 = 0;
    uint16_t Channel_u16 = 0;
    uint8_t CameraKind_u8 = 0;
    uint8_t Idle_u8 = 0;
    uint32_t Idle_u32 = 0;
};

struct RVideoDevice;

struct RVideoDevice_Channel {
    RVideoDevice_Channel_Head Head_r;
    std::u16string Name_pc16, URL_Main_pc16, URL_Sub_pc16;
    uint32_t PlayHandle_u32 = 0;  // the preview handle while the channel plays
    RVideoDevice* VideoDevice_pr = nullptr;
};

struct RVideoDevice {
    RVideoDevice_Head Head_r;
    bool Closed_b8 = false;
    uint8_t TimeOut_u8 = 0;
    uint16_t Idle_u16 = 0;
    std::u16string Name_pc16, Host_pc16, Mask_pc16, Gateway_pc16, URL_pc16, UserName_pc16, Password_pc16;
    std::vector<std::unique_ptr<RVideoDevice_Channel>> Channels_pr;  // in file order
    std::optional<sockaddr_in> PeerAddrIn_pr;  // camwatch that last reported this device
    // The password as the file held it when this user's key could not open
    // it: written back unchanged, so a save never loses it.
    std::u16string SealedPassword_;
};
using VideoDeviceList = std::vector<std::unique_ptr<RVideoDevice>>;

struct RVideoDevice_Online_Head {
    uint32_t Sign_n32 = kVideoDeviceSign;
    uint16_t DeviceKind_e16 = 0;
    uint16_t Idle_u16 = 0;
    uint32_t Idle_u32 = 0;
    uint16_t ChannelCount_u16 = 0;
    uint16_t Port_u16 = 0;
    uint32_t IPValue_u32 = 0;
};

struct RVideoDevice_ChanelURL {
    uint16_t Channel_u16 = 0;
    uint16_t Idle_u16 = 0;
    uint32_t Idle_u32 = 0;
    std::u16string URL_Main_pc16, URL_Sub_pc16;
};

struct RVideoDevice_Online {
    RVideoDevice_Online_Head Head_r;
    std::u16string Host_pc16, URL_pc16, Mask_pc16, Gateway_pc16, MAC_Addr_pc16;
    std::vector<RVideoDevice_ChanelURL> ChanelURLs_pr;  // in the order reported
};
using OnlineDeviceList = std::vector<std::unique_ptr<RVideoDevice_Online>>;

// camwatch's state record, kept as it came.
struct RDeviceState {
    std::array<uint8_t, kDeviceStateSize> Bytes_au8{};
    uint64_t DeviceID_u64() const;
    uint8_t Online_b8() const { return Bytes_au8[8]; }
};
using DeviceStateList = std::vector<RDeviceState>;

// Protocol table: the index is a place in the table, never renumber.
std::u16string GetProtocolName_ByProtocolIndex(int32_t index);
std::u16string GetProtocolName_ByDeviceKind(uint16_t kind);
int32_t GetProtocolIndex_ByProtocolName(std::u16string_view name);
int32_t GetProtocolIndex_ByDeviceKind(uint16_t kind);
uint16_t GetDeviceKind_ByProtocolIndex(int32_t index);
uint16_t GetDeviceKind_ByProtocolName(std::u16string_view name);
constexpr size_t kProtocolCount = 8;

// nullopt unless the body holds exactly count whole records.
std::optional<VideoDeviceList> DecodeDeviceData_VideoDevice_Local(uint32_t count, std::span<const uint8_t> body);
std::optional<OnlineDeviceList> DecodeOnlineDeviceData_FromCWP(uint32_t count, std::span<const uint8_t> body);
std::optional<DeviceStateList> DecodeLocalDeviceStateData_FromCWP(int64_t count, std::span<const uint8_t> body);

// The device body; passwordOf gives what goes in each password field (the
// clear one for peers, the sealed one for the file).
using PasswordForm = std::u16string (*)(const RVideoDevice&, const void* context);
std::vector<uint8_t> EncodeDeviceBody(const VideoDeviceList& list, PasswordForm passwordOf, const void* context);
std::u16string clearPassword(const RVideoDevice& device, const void*);
std::vector<uint8_t> EncodeOnlineBody(const OnlineDeviceList& list);

// A deep copy with its own channels; no camwatch address.
std::unique_ptr<RVideoDevice> CopyVideoDevice(const RVideoDevice* device);

// The lookups every keeper of these lists makes (the caller holds its lock).
// Online devices that match no local device by IP value and port, whatever
// their ids; the records stay the list's.
std::vector<const RVideoDevice_Online*> GetVideoDevice_NewOnline(const VideoDeviceList& local,
                                                                 const OnlineDeviceList& online);
// The channel of the device with that id and channel number; null when none.
RVideoDevice_Channel* GetCameraInfo(const VideoDeviceList& local, uint64_t deviceId, uint16_t channel);

}  // namespace contents
