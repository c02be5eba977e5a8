// Line settings of a serial device through termios.
#include "platform/linux/serial_line.h"

#include <cerrno>

namespace platform {
namespace serial_detail {
namespace {

struct Rate {
    uint32_t baud;
    speed_t code;
};
constexpr Rate kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

constexpr uint32_t kOtherRates[] = {14400, 56000, 128000, 256000};

std::optional<speed_t> speedCode(uint32_t baud) {
    for (const Rate& rate : kRates)
        if (rate.baud == baud) return rate.code;
    return std::nullopt;
}

std::optional<tcflag_t> sizeFlag(uint8_t dataBits) {
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    case 8: return CS8;
    default: return std::nullopt;
    }
}

std::optional<tcflag_t> parityFlags(SerialParity parity) {
    switch (parity) {
    case SerialParity::None: return 0;
    case SerialParity::Odd: return PARENB | PARODD;
    case SerialParity::Even: return PARENB;
    case SerialParity::Mark: return PARENB | PARODD | CMSPAR;
    case SerialParity::Space: return PARENB | CMSPAR;
    }
    return std::nullopt;
}

// The UART sends one and a half stop bits when asked for two with 5 data bits,
// so the two settings are only told apart by the size.
std::optional<tcflag_t> stopFlag(SerialStopBits stopBits, uint8_t dataBits) {
    switch (stopBits) {
    case SerialStopBits::One: return 0;
    case SerialStopBits::OneAndHalf: return dataBits == 5 ? std::optional<tcflag_t>(CSTOPB) : std::nullopt;
    case SerialStopBits::Two: return dataBits != 5 ? std::optional<tcflag_t>(CSTOPB) : std::nullopt;
    }
    return std::nullopt;
}

// Nothing between the program and the wire: devices on these lines speak binary
// commands, where a 0x11 or 0x13 is data and not flow control, and a 0x0A must
// not grow a carriage return. Hardware flow control stays as the device had it.
void makeRaw(termios& t) {
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    // Without CLOCAL a line with no carrier signal would never become readable.
    t.c_cflag |= CREAD | CLOCAL;
    // One byte makes the line readable; the waits themselves are poll's.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

}  // namespace

bool isOtherRate(uint32_t baud) {
    for (const uint32_t rate : kOtherRates)
        if (rate == baud) return true;
    return false;
}

std::optional<termios> lineTermios(const termios& base, const SerialLine& line) {
    const auto speed = speedCode(line.baudRate);
    const auto size = sizeFlag(line.dataBits);
    const auto parity = parityFlags(line.parity);
    const auto stop = stopFlag(line.stopBits, line.dataBits);
    if ((!speed && !isOtherRate(line.baudRate)) || !size || !parity || !stop) return std::nullopt;
    termios t = binaryTermios(base);
    t.c_cflag = (t.c_cflag & ~kFramingBits) | *size | *parity | *stop;
    if (speed && (::cfsetispeed(&t, *speed) != 0 || ::cfsetospeed(&t, *speed) != 0)) return std::nullopt;
    return t;
}

termios binaryTermios(const termios& base) {
    termios t = base;
    makeRaw(t);
    return t;
}

}  // namespace serial_detail

namespace {

// The driver takes what it can and reports success, so the result is read back:
// a device that cannot hold a setting refuses it here.
int setAndCheck(int fd, const termios& wanted) {
    if (::tcsetattr(fd, TCSANOW, &wanted) != 0) return errno;
    termios got{};
    if (::tcgetattr(fd, &got) != 0) return errno;
    const tcflag_t framing = serial_detail::kFramingBits;
    const bool same = (got.c_cflag & framing) == (wanted.c_cflag & framing) &&
                      ::cfgetospeed(&got) == ::cfgetospeed(&wanted);
    return same ? 0 : EINVAL;
}

}  // namespace

int SerialPort::applyLine(const SerialLine& line) {
    if (fd_ < 0) return EBADF;
    termios current{};
    if (::tcgetattr(fd_, &current) != 0) return errno;
    const auto wanted = serial_detail::lineTermios(current, line);
    if (!wanted) return EINVAL;
    if (const int error = setAndCheck(fd_, *wanted); error != 0) return error;
    if (!serial_detail::isOtherRate(line.baudRate)) return 0;
    // The framing is on the line already; a refused rate leaves it so, and the
    // caller, told EINVAL, does not use the line.
    if (const int error = serial_detail::applyOtherRate(fd_, line.baudRate); error != 0) return error;
    return serial_detail::outputRate(fd_) == line.baudRate ? 0 : EINVAL;
}

int SerialPort::makeBinary() {
    if (fd_ < 0) return EBADF;
    termios current{};
    if (::tcgetattr(fd_, &current) != 0) return errno;
    return setAndCheck(fd_, serial_detail::binaryTermios(current));
}

}  // namespace platform
