#pragma once
// Where a broadcast from one local address has to go. Linux sends a datagram
// for 255.255.255.255 by the routing table, not by the source a socket is bound
// to, so a broadcast meant for one adapter goes to that adapter's own
// broadcast address instead.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The dotted broadcast address of the interface that holds the IPv4 address
// localIpv4 ("10.200.0.255" for 10.200.0.1/24); nullopt when no interface
// holds it, it has no broadcast address (loopback), or the text is no address.
std::optional<std::string> broadcastAddressOf(std::string_view localIpv4);

}  // namespace platform
