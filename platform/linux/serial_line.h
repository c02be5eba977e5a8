#pragma once
// Line settings as termios values, apart from any device so that the codes can
// be checked where no device takes them all (a pseudo-terminal keeps only 8 data
// bits without parity).
#include <termios.h>

#include <cstdint>
#include <optional>

#include "platform/serial.h"

namespace platform::serial_detail {

constexpr tcflag_t kFramingBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// base made binary with line's rate and framing; nullopt when a setting has no
// code (rate neither standard nor an other rate, size not 5-8, unknown parity or
// stop-bit code, or a stop-bit count the size does not allow). An other rate
// keeps base's speed: it goes on the line afterwards through applyOtherRate.
std::optional<termios> lineTermios(const termios& base, const SerialLine& line);
// Rates of the console's serial settings that have no B-code: the UART takes
// them as a divisor of their own (BOTHER).
bool isOtherRate(uint32_t baud);
// Sets the line's input and output rate to baud through termios2, the rest of
// the line as it is; 0 or the errno.
int applyOtherRate(int fd, uint32_t baud);
// The output rate in baud as the driver keeps it, also for an other rate.
std::optional<uint32_t> outputRate(int fd);
// base made binary, its rate and framing kept.
termios binaryTermios(const termios& base);

}  // namespace platform::serial_detail
