#pragma once
// The commands the media player takes from its peers, one row per SubType and
// the peers it is taken from, and what each posts to the player's form.
#include <cstdint>
#include <optional>
#include <span>

namespace cliplink {

enum class EClipPeer : uint8_t { Host, SubController, ControlServer };

struct ClipPost {
    int message;      // kMsgClipQuit, kMsgClipController or kMsgClipPlay
    uint32_t wParam;  // unsigned 32 bits on the form's side
    int32_t lParam;
    bool operator==(const ClipPost&) const = default;
};

// What the form tells the link, read when a command comes.
struct ClipFormFacts {
    bool audioOpen = false;    // the engine has an open audio stream
    bool seekPending = false;  // the form's 200 ms seek timer runs
};

struct ClipCommandEffect {
    std::optional<ClipPost> post;
    std::optional<int64_t> seekTarget;  // goes into ToPosition_n64m before the post
    bool quit = false;                  // the host's 600: nothing more is read
    bool known = false;                 // a row took it (others are dropped)
};

// datagram: a whole command of at least 24 bytes; the caller has checked sign
// and source. Volumes beyond 0..100 are clamped, not cut to a byte.
ClipCommandEffect decodeClipCommand(EClipPeer from, std::span<const uint8_t> datagram, const ClipFormFacts& facts);

}  // namespace cliplink
