#pragma once
// POSIX socket helpers under the system's socket classes. Only the socket
// classes in common/ include this; everything above them sees the classes.
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common::net {

// Owns one file descriptor; closes it when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

bool setNonBlocking(int fd, bool nonBlocking);
bool setIntOption(int fd, int level, int name, int value);
int getIntOption(int fd, int level, int name);  // -1 when refused
// Bytes queued for reading (FIONREAD); -1 when the call fails.
int bytesWaiting(int fd);

// What one wait on a stream socket saw.
struct Readiness {
    bool ready = false;     // data can be read (or the peer closed)
    bool closed = false;    // the peer closed or reset the connection
    bool failed = false;    // the descriptor itself is unusable
};
// Waits up to timeoutMs (0: just looks) for data or a close on fd.
Readiness waitReadable(int fd, int timeoutMs);
// Waits up to timeoutMs for fd to become writable; false on time-out or error.
bool waitWritable(int fd, int timeoutMs);

// IPv4 address from dotted text and a host-order port; nullopt when not an address.
std::optional<sockaddr_in> makeAddress(std::string_view ip, uint16_t port);
sockaddr_in anyAddress(uint16_t port);
std::string addressText(const sockaddr_in& address);  // "a.b.c.d"
std::string peerText(const sockaddr_in& address);     // "a.b.c.d:port"
uint16_t hostPort(const sockaddr_in& address);
// First IPv4 address of a name (blocking resolver); nullopt when it does not resolve.
std::optional<in_addr> lookupHost(std::string_view host);

// Closes a stream socket so that what was sent still arrives: the write side is
// shut first, unread input drained, then the descriptor closed.
void closeGracefully(int fd);
// Closes with a reset (linger 0): for error paths only.
void closeAbortively(int fd);

}  // namespace common::net
