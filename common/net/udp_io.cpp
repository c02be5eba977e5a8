#include "common/net/udp_io.h"

#include <sys/socket.h>

#include <algorithm>
#include <new>
#include <string>

namespace common::net {

UniqueFd openUdpSocket() { return UniqueFd{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)}; }

bool bindUdp(int fd, std::string_view bindIp, uint16_t port) {
    const auto address = bindIp.empty() ? std::optional(anyAddress(port)) : makeAddress(bindIp, port);
    if (!address) return false;
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
}

int32_t sendDatagram(int fd, const sockaddr_in& to, const uint8_t* data, size_t size) {
    if (fd < 0) return -1;
    const ssize_t sent =
        ::sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent < 0 ? -1 : static_cast<int32_t>(sent);
}

int32_t receiveDatagram(int fd, uint8_t* buffer, size_t size, sockaddr_in& from) {
    if (fd < 0) return -1;
    from = sockaddr_in{};
    socklen_t length = sizeof from;
    const ssize_t got =
        ::recvfrom(fd, buffer, size, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
    return got < 0 ? -1 : static_cast<int32_t>(got);
}

int32_t receiveDatagramCut(int fd, uint8_t* buffer, int32_t size, sockaddr_in& from) {
    const int32_t got = receiveDatagram(fd, buffer, static_cast<size_t>(size), from);
    return got < 0 ? -1 : std::min(got, size);  // a longer datagram lost its rest
}

bool resizeReadBuffer(std::vector<uint8_t>& buffer, size_t bytes) {
    if (buffer.size() == bytes) return true;
    try {
        std::vector<uint8_t>(bytes).swap(buffer);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void wakeDatagramPollers(int fd) {
    // An unconnected datagram socket refuses the shutdown (ENOTCONN) but still
    // wakes its pollers, so a listener in poll lets go of the socket at once.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void closeDatagramSocket(UniqueFd& fd) {
    wakeDatagramPollers(fd.get());
    fd.reset();
}

}  // namespace common::net
