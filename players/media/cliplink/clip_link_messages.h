#pragma once
// The media player's datagrams to its three local peers (host, sub-controller,
// control server) and what it reads of their answers. Every message starts with
// the 24-byte head, version 18, session 1, sender 30008; little-endian.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/message.h"

namespace cliplink {

constexpr uint16_t kHostPort = 36963;
constexpr uint16_t kSubControllerPort = 12321;
constexpr uint16_t kControlServerPort = 12421;

constexpr uint16_t kHeartbeatSubType = 6004;
constexpr uint16_t kRegisterSubType = 478;
constexpr uint16_t kPlayStatusSubType = 214;
constexpr uint16_t kQuitNoticeSubType = 600;

constexpr size_t kHeartbeatSize = 56;
constexpr size_t kPlayStatusSize = 66;
constexpr size_t kVolumeReportSize = 33;
constexpr size_t kQuitNoticeSize = 48;
constexpr size_t kSubControllerAnswerSize = 64;
constexpr size_t kControlServerAnswerSize = 32;

// RRuqo_HeartMsg: what the heartbeat carries besides its head.
struct RRuqo_HeartMsg {
    uint64_t PlayerHWND_u64 = 0;
    uint64_t UserData_u64 = 0;
    int64_t MediaHandle_n64 = 0;
    uint64_t ID_Viewer_u64 = 0;
};

struct RClipPlayStatus {
    int64_t durationMs = 0;
    int64_t positionMs = 0;
    float speed = 1;
    int32_t state = 0;  // 0 stopped, 1 playing, 2 paused
    bool sound = false;
    uint8_t volume = 0;
};

// volume goes into Value_n16; receiver is 30006, 30007 or 30014.
std::vector<uint8_t> heartbeatBytes(const RRuqo_HeartMsg& beat, uint8_t volume, uint16_t receiver);
std::vector<uint8_t> registrationBytes(uint64_t formWindow, uint64_t viewerId, std::u16string_view mediaFile,
                                       uint16_t receiver);
// The control server's copy goes unacknowledged to 30015, the sub-controller's with ACK 1 to 30007.
std::vector<uint8_t> playStatusBytes(uint64_t formWindow, uint64_t viewerId, const RClipPlayStatus& status,
                                     uint16_t receiver);
std::vector<uint8_t> volumeReportBytes(uint64_t viewerId, bool sound, uint8_t volume);
std::vector<uint8_t> quitNoticeBytes(uint64_t controllerId, uint64_t formWindow, uint64_t viewerId,
                                     uint16_t receiver);

struct SubControllerIds {
    uint64_t playHandle = 0;  // ControlerPlayHandle_QFW_u64m
    uint64_t controllerId = 0;  // ControlerID_QFW_u64m
};
// Any length but the expected one is a refusal (nullopt: ids 0).
std::optional<SubControllerIds> readSubControllerAnswer(std::span<const uint8_t> answer);
std::optional<uint64_t> readControlServerAnswer(std::span<const uint8_t> answer);

enum class EStatusAnswer { Accepted, Refused };
// A 24-byte head with the sign, SubType 214 and Value_n16 >= 0 accepts;
// any other 24 bytes refuse; other lengths say nothing (nullopt).
std::optional<EStatusAnswer> readStatusAnswer(std::span<const uint8_t> answer);

}  // namespace cliplink
