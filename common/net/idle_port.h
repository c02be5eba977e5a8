#pragma once
// Whether a local port is free, by binding a socket to it on every address.
#include <cstdint>

namespace common::net {

enum class PortKind : uint8_t { Tcp, Udp };

// True when a socket of that kind can be bound to 0.0.0.0:port; the socket is
// closed again at once.
bool isIdlePort(uint16_t port, PortKind kind);

}  // namespace common::net
