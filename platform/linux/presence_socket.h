#pragma once
// Datagram sockets on abstract Unix names, shared by the presence files.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::presence_detail {

// Owns one socket descriptor.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket();
    Socket(Socket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Socket& operator=(Socket&&) = delete;
    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

std::string mutexAddress(std::string_view name);
std::string windowAddress(std::string_view caption);

// A bound datagram socket under the name; an empty Socket when the name is
// held or cannot be a socket name. Close-on-exec: a child the program starts
// must not keep its names alive after the program ends.
// With senderCredentials every datagram carries its sender's pid and user,
// from the first one on: the option is set before the name can be found.
enum class Credentials { None, Received };
Socket bindName(const std::string& address, Credentials credentials = Credentials::None);
bool nameExists(const std::string& address);

enum class SendResult { Sent, Gone, Full, Failed, Unanswered };
// Sends one datagram, waiting up to waitMs for room when the receiver's queue is full.
SendResult sendTo(const std::string& address, std::span<const uint8_t> datagram, int waitMs);
// Sends one datagram from a socket name of its own and waits, within waitMs in
// all, for a datagram of this user back that isAnswer accepts: Sent when it
// came, Unanswered when none did.
SendResult sendAndAwait(const std::string& address, std::span<const uint8_t> datagram, int waitMs,
                        const std::function<bool(std::span<const uint8_t>)>& isAnswer);

}  // namespace platform::presence_detail
