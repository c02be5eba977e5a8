#pragma once
// The broadcast socket of the device search: one per local address, bound to
// the search port, sending to that address's own broadcast address.
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/net/socket_util.h"

namespace camclient {

constexpr uint16_t kSearchPort = 9089;

struct LocalAddress {
    in_addr address{};    // INADDR_ANY for the wildcard
    in_addr broadcast{};  // where this address's requests go
};

// Every IPv4 address but loopback (at most 21), each with its subnet
// broadcast; the wildcard with 255.255.255.255 once when there is none.
std::vector<LocalAddress> localAddresses();

class CMultiSocket {
public:
    static constexpr int kTimedOut = -2;
    static constexpr int kNotReady = -3;
    static constexpr int kReceiveFailed = -4;

    // false (logged) when a step fails: the caller skips this address.
    bool open(const LocalAddress& local);
    bool sendPacket(const void* data, size_t size);
    // The length received, or kTimedOut, kNotReady, kReceiveFailed.
    int receivePacket(void* buffer, size_t capacity, int timeoutMs, std::string* fromAddress, uint16_t* fromPort);

private:
    common::net::UniqueFd fd_;
    sockaddr_in destination_{};
};

}  // namespace camclient
