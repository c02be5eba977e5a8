#pragma once
// The commands the controller tiles send to their players through the
// control server, which finds the player by its window handle and viewer
// id. Every builder gives the whole message, all bytes no field names zero.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace console {

// Who a command is for: the tile's identity, the player's window on the
// host and the viewer it plays in.
struct RControlerTarget {
    uint64_t ID_u64 = 0;
    uint64_t PlayerHWND_u64 = 0;
    uint64_t WindowViewerID_u64 = 0;
};

// Media player (48 bytes but speed 52 and seek 56).
std::vector<uint8_t> mediaPlayCommand(const RControlerTarget& t, bool play);  // 612 play, 614 pause
std::vector<uint8_t> mediaSpeedCommand(const RControlerTarget& t, float speed);              // 611
std::vector<uint8_t> mediaSeekCommand(const RControlerTarget& t, int64_t positionMs);         // 610
std::vector<uint8_t> mediaSoundCommand(const RControlerTarget& t, bool soundOn, uint8_t volume);  // 615

// Web player page button (517): Kind 0 on press, 1 on release; the refresh
// (tag 0) carries the address as a counted string.
enum class EPagePhase : uint8_t { Press = 0, Release = 1 };
std::vector<uint8_t> webPageCommand(const RControlerTarget& t, EPagePhase phase, int16_t tag,
                                    std::u16string_view address = {});
// Whether a page button sends at that phase: press for the held buttons
// (scrolling and zooming, tags 1 to 6), release for every button 0 to 8.
bool webPageSends(EPagePhase phase, int32_t tag);

// Office player: 754 previous, 755 next, 756 go to slide (index from 0).
constexpr uint16_t kSlidePrevious = 754;
constexpr uint16_t kSlideNext = 755;
constexpr uint16_t kSlideGoTo = 756;
std::vector<uint8_t> slideCommand(const RControlerTarget& t, uint16_t subType, int16_t slideIndex = 0);

// Where the tiles' commands go: the current host's control link, only while
// that host is logged in. False when nothing went out.
using ControlerSend = std::function<bool(std::span<const uint8_t> message)>;

}  // namespace console
