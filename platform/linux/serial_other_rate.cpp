// Rates without a B-code, through the kernel's termios2. This file sees only
// the kernel's terminal types: they clash with the C library's <termios.h>.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdint>
#include <optional>

namespace platform::serial_detail {

int applyOtherRate(int fd, uint32_t baud) {
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0) return errno;
    // Input follows output: both get the divisor of their own.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = baud;
    t.c_ispeed = baud;
    if (::ioctl(fd, TCSETS2, &t) != 0) return errno;
    return 0;
}

std::optional<uint32_t> outputRate(int fd) {
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0) return std::nullopt;
    return t.c_ospeed;
}

}  // namespace platform::serial_detail
