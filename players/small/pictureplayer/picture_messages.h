#pragma once
// The picture player's datagrams: the 40-byte heartbeat it sends the host and
// the host's commands (SubTypes 650-655) it takes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace pictureplayer {

constexpr uint16_t kHeartbeatSubType = 6004;
constexpr size_t kHeartbeatSize = 40;
constexpr uint16_t kHostPort = 36963;

struct RPictureplayer_HeartMsg {
    uint32_t ShowerHWND_u32 = 0;  // the player form's window
    uint32_t UserData_u32 = 0;
    uint64_t ID_Viewer_u64 = 0;
};
std::vector<uint8_t> heartbeatBytes(const RPictureplayer_HeartMsg& beat);

// Kind 200 asks for a deferred close: only the third such request counts.
constexpr uint8_t kDeferredCloseKind = 200;

struct CloseCommand { uint8_t kind = 0; };                 // 650
struct ShowFileCommand { std::u16string file; };           // 651 (empty: nothing to show)
struct FitCommand {};                                      // 652
struct PaintLockCommand { bool locked = false; };          // 653 / 654
struct ViewerIdCommand { uint64_t viewerId = 0; };         // 655
using PictureCommand =
    std::variant<CloseCommand, ShowFileCommand, FitCommand, PaintLockCommand, ViewerIdCommand>;

enum class ECommandRefusal { TooShort, BadSign, UnknownSubType, BadBody };
using DecodedCommand = std::variant<PictureCommand, ECommandRefusal>;

// One datagram from the host (the head's version is not checked: the host
// sends 32, the players 18).
DecodedCommand decodePictureCommand(std::span<const uint8_t> datagram);

}  // namespace pictureplayer
