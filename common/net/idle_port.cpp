#include "common/net/idle_port.h"

#include <sys/socket.h>

#include "common/net/socket_util.h"

namespace common::net {

bool isIdlePort(uint16_t port, PortKind kind) {
    const int type = kind == PortKind::Udp ? SOCK_DGRAM : SOCK_STREAM;
    UniqueFd fd{::socket(AF_INET, type | SOCK_CLOEXEC, 0)};
    if (!fd) return false;
    const sockaddr_in address = anyAddress(port);
    return ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace common::net
