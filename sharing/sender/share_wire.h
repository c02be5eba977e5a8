#pragma once
// The sender's side of the messages it shares with the receiver: the receiver
// record of the announcement and the body of every share-control message.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/message.h"

namespace sender {

constexpr size_t kQDMXInfoSize = 272;
constexpr size_t kAnnounceSize = kMessageHeadSize + kQDMXInfoSize;  // 296
constexpr size_t kLoginSize = 112;
constexpr size_t kCastDesktopSize = 64;
constexpr size_t kHotKeySize = 32;
constexpr size_t kIpTextSize = 256;

constexpr uint16_t kSubTypeLogin = 0;
constexpr uint16_t kSubTypeLoginAccepted = 1;
constexpr uint16_t kSubTypeSearch = 493;
constexpr uint16_t kSubTypeAnnounce = 225;
constexpr uint16_t kSubTypeNameUpdate = 226;
constexpr uint16_t kSubTypeHotKey = 811;
constexpr uint16_t kSubTypeHeartbeat = 6004;
constexpr uint8_t kMainShare = 4;
enum EShareSubType : uint16_t {
    kShareStart = 2400,
    kShareAccept = 2401,
    kShareRefuse = 2402,
    kShareOpenData = 2403,
    kShareDataAccepted = 2405,
    kShareDataRefused = 2406,
    kShareStop = 2410,
    kShareKeyFrame = 2411,
    kShareLevel = 2412,
};

struct RQDMXInfo {
    uint64_t ID_u64 = 0;
    uint16_t Port_Cmd_u16 = 0;
    std::string IP_s8;  // at most 255 characters on the wire
    bool operator==(const RQDMXInfo&) const = default;
};

struct RCastDesktopInfo {
    uint64_t YKFC_ID_u64 = 0;
    uint64_t Sharer_ID_u64 = 0;
    uint64_t Viewer_ID_u64 = 0;
    uint64_t Context_u64 = 0;
    uint16_t Port_u16 = 0;
    uint8_t FrameRate_u8 = 0;
    int8_t StreamIndex_n8 = -1;
    uint16_t PicWidth_u16 = 0;
    uint16_t PicHeight_u16 = 0;
    bool operator==(const RCastDesktopInfo&) const = default;
};

// A head as the sender writes it: version 18, session 0, sender 30004, receiver 30005.
RMessageHead_Head senderHead(uint8_t kind, uint8_t ack, uint8_t mainType, uint16_t subType, uint32_t size,
                             int32_t value = 0);

std::vector<uint8_t> encodeQDMXInfo(const RQDMXInfo& info);  // 272 bytes
// The record at the start of data; nullopt when shorter than 272 bytes.
std::optional<RQDMXInfo> decodeQDMXInfo(std::span<const uint8_t> data);

std::vector<uint8_t> encodeCastDesktop(const RMessageHead_Head& head, const RCastDesktopInfo& info);  // 64 bytes
// The body of a 64-byte message; nullopt when shorter.
std::optional<RCastDesktopInfo> decodeCastDesktopBody(std::span<const uint8_t> message);

}  // namespace sender
