#pragma once
// The 16-bit shift state the hosts take with a remote mouse or key event:
// Shift 1, Alt 2, Ctrl 4, then the buttons held (left 8, right 16, middle
// 32). Apart from input_injection.h, whose users include the X headers.
#include <Qt>

#include <cstdint>

namespace platform {

uint16_t shiftStateOfQt(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons);

}  // namespace platform
