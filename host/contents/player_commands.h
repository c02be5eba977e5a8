#pragma once
// The datagrams between the host's proxies and their players on 127.0.0.1:
// the commands a proxy sends and the heartbeats a player reports itself by.
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/message.h"

namespace contents {

constexpr uint16_t kSubPlayerHeartbeat = 6004;
constexpr uint16_t kSubMediaQuit = 600;
constexpr uint16_t kSubMediaReplay = 601;
constexpr uint16_t kSubMediaController = 603;
constexpr uint16_t kSubMediaVolume = 615;
constexpr uint16_t kSubPictureQuit = 650;
constexpr uint16_t kSubPictureShow = 651;
constexpr uint16_t kSubPictureResized = 652;
constexpr uint16_t kSubPictureLock = 653;
constexpr uint16_t kSubPictureUnlock = 654;
constexpr uint16_t kSubPictureViewerId = 655;
// The Kind of the quit an orphaned picture player gets.
constexpr uint8_t kKindOrphanQuit = 200;

constexpr size_t kMediaHeartbeatBytes = 56;
constexpr size_t kPictureHeartbeatBytes = 40;

// A bare 24-byte command of the host to a player.
std::vector<uint8_t> playerCommand(uint16_t subType, uint16_t receiver, uint8_t kind = 0, int16_t value = 0);
// The quit answered to a heartbeat: the heartbeat's head turned round.
std::vector<uint8_t> quitAnswer(const RMessageHead_Head& heartbeat, uint16_t subType, uint8_t kind);

struct RMediaHeartbeat {
    RMessageHead_Head head;
    uint64_t window = 0, userData = 0, viewerId = 0;
    int64_t mediaHandle = 0;
};
struct RPictureHeartbeat {
    RMessageHead_Head head;
    uint32_t window = 0, userData = 0;
    uint64_t viewerId = 0;
};
// nullopt when the datagram is shorter than its layout.
std::optional<RMediaHeartbeat> readMediaHeartbeat(std::span<const uint8_t> data);
std::optional<RPictureHeartbeat> readPictureHeartbeat(std::span<const uint8_t> data);

// A player splits its command line at ';', so no field may hold one.
bool fitsCommandLine(const std::u16string& field);

inline bool peerKnown(const sockaddr_in& peer) { return peer.sin_port != 0; }

}  // namespace contents
