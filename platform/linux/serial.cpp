/*
 * Opens a serial device for one owner and moves bytes over it with time limits. The descriptor is
 * non-blocking, so reads and writes wait in poll against a steady-clock deadline. Transfers report
 * the bytes moved so far together with a time-out or an errno value, so a partial transfer is
 * visible to the caller. Opening and closing return 0 or an errno value, and a descriptor of -1
 * marks a closed port.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline, rounded up so that a wait never spins at 0
// just before it.
int msLeft(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// The events seen on fd within waitMs: 0 on time-out, -1 with errno on failure.
int waitFor(int fd, short events, int waitMs) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int rc = ::poll(&entry, 1, waitMs);
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return rc;
        return entry.revents;
    }
}

// A hang-up reported together with the wanted event does not count yet, so that input which
// arrived before it can still be read.
bool brokenLine(int revents, short wanted) {
    return (revents & wanted) == 0 && (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

}  // namespace

SerialPort::~SerialPort() { close(); }

// The source is left with -1, so its destructor does not close the descriptor that moved.
SerialPort::SerialPort(SerialPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

int SerialPort::open(const std::string& devicePath) {
    close();
    // O_NONBLOCK keeps the open from waiting for a carrier signal and makes later calls return
    // EAGAIN instead of blocking. O_NOCTTY keeps the device from becoming the controlling
    // terminal.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    if (!::isatty(fd)) {
        ::close(fd);
        return ENOTTY;
    }
    // The lock keeps out every program that asks for it, root included; the
    // exclusive mode also keeps out those that do not ask (except root).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return error;
    }
    ::ioctl(fd, TIOCEXCL);
    // Set only after every check, so a failed open leaves the port closed. The port opened before
    // is gone in either case.
    fd_ = fd;
    path_ = devicePath;
    return 0;
}

int SerialPort::close() {
    if (fd_ < 0) return 0;
    int queued = 0;
    // Unsent output is discarded, since closing a terminal can otherwise wait for it to go out.
    // Callers who need it sent call drain first.
    if (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) ::tcflush(fd_, TCOFLUSH);
    // The exclusive mode outlives this descriptor while anyone else holds the
    // device, and would lock out the next open.
    ::ioctl(fd_, TIOCNXCL);
    const int rc = ::close(std::exchange(fd_, -1));
    path_.clear();
    // Linux has released the descriptor even when close reports EINTR, so that is no failure and
    // must not be retried.
    return rc == 0 || errno == EINTR ? 0 : errno;
}

SerialTransfer SerialPort::write(std::span<const uint8_t> bytes, std::chrono::milliseconds timeout) {
    SerialTransfer result;
    if (fd_ < 0) {
        result.error = EBADF;
        return result;
    }
    const auto deadline = Clock::now() + timeout;
    while (result.bytes < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + result.bytes, bytes.size() - result.bytes);
        if (n > 0) {
            result.bytes += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            result.error = n == 0 ? EIO : errno;
            return result;
        }
        // With no time left this still polls once, so a zero timeout writes whatever the driver
        // takes at once.
        const int revents = waitFor(fd_, POLLOUT, msLeft(deadline));
        if (revents == 0) {
            result.timedOut = true;
            return result;
        }
        if (revents < 0 || brokenLine(revents, POLLOUT)) {
            result.error = revents < 0 ? errno : EIO;
            return result;
        }
    }
    return result;
}

bool SerialPort::drain(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return false;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int queued = 0;
        if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) return false;
        if (queued == 0) return true;
        // tcdrain has no time-out, so the queue is watched instead.
        const int waitMs = msLeft(deadline);
        // Comes after the queue check, so a zero timeout still returns true when nothing is
        // queued.
        if (waitMs == 0) return false;
        ::poll(nullptr, 0, waitMs < 2 ? waitMs : 2);
    }
}

SerialTransfer SerialPort::read(std::span<uint8_t> buffer, SerialReadTimeouts timeouts) {
    SerialTransfer result;
    if (fd_ < 0) {
        result.error = EBADF;
        return result;
    }
    const auto deadline = Clock::now() + timeouts.total;
    while (result.bytes < buffer.size()) {
        int waitMs = msLeft(deadline);
        // The interval limits the gap between bytes and starts to count after the first; zero
        // turns it off. With total 500 ms and interval 20 ms, the first byte may take 500 ms, but
        // 20 ms of silence after it ends the read with timedOut set and the bytes so far counted.
        if (result.bytes > 0 && timeouts.interval.count() > 0 && waitMs > timeouts.interval.count())
            waitMs = static_cast<int>(timeouts.interval.count());
        const int revents = waitFor(fd_, POLLIN, waitMs);  // 0: just looks
        if (revents == 0) {
            result.timedOut = true;
            return result;
        }
        if (revents < 0 || brokenLine(revents, POLLIN)) {
            result.error = revents < 0 ? errno : EIO;
            return result;
        }
        const ssize_t n = ::read(fd_, buffer.data() + result.bytes, buffer.size() - result.bytes);
        if (n > 0) {
            result.bytes += static_cast<size_t>(n);
        } else if (n == 0) {
            result.error = EIO;  // the line hung up
            // EAGAIN and EINTR are not errors here: the loop goes back to poll, still bound by the
            // deadline.
            return result;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            result.error = errno;
            return result;
        }
    }
    return result;
}

}  // namespace platform
