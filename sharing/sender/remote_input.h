#pragma once
// The wall's mouse and keyboard input, executed on the presenter's desktop.
// A mouse record's position is in the receiver's window of Width x Height and
// lands on the primary monitor; keys come as the consoles' virtual keys, or as
// one typed character.
//
// Both messages carry the viewer id, three zero u64, a counted id text of L
// bytes at 58, then the record at 58 + L (32 bytes for the mouse, 16 for a key).
#include <cstdint>
#include <functional>
#include <span>

#include "common/base/rect.h"

namespace sender {

// Where the input goes; unset members do nothing. The default is the desktop's own.
struct RemoteInputSink {
    std::function<void(int x, int y)> move;
    std::function<void(uint8_t button, bool down)> button;  // 0 left, 1 right, 2 middle
    std::function<void(int delta)> wheel;
    std::function<void(uint8_t virtualKey, bool down)> key;
    std::function<void(char16_t character)> character;
};
RemoteInputSink desktopInputSink();

enum class RemoteInputResult {
    Executed,
    NotInput,   // another message (not MainType 2, 808 or 809)
    Malformed,  // a size past the datagram, no room for the record, a zero window size
};

// The datagram must start with a head (the caller checked the sign and the
// receiver). primary: the primary monitor in desktop pixels.
RemoteInputResult ExecuteRemoteInput(std::span<const uint8_t> datagram, const common::TRect& primary,
                                     const RemoteInputSink& sink);

}  // namespace sender
