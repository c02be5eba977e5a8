#pragma once
// Line settings as termios values, apart from any device so that the codes can
// be checked where no device takes them all (a pseudo-terminal keeps only 8 data
// bits without parity).
#include <termios.h>

#include <optional>

#include "platform/serial.h"

namespace platform::serial_detail {

constexpr tcflag_t kFramingBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// base made binary with line's rate and framing; nullopt when a setting has no
// code (rate not standard, size not 5-8, unknown parity or stop-bit code, or a
// stop-bit count the size does not allow).
std::optional<termios> lineTermios(const termios& base, const SerialLine& line);
// base made binary, its rate and framing kept.
termios binaryTermios(const termios& base);

}  // namespace platform::serial_detail
