#pragma once
// What the command port hands to the main window with message 2124: an owned
// copy of the whole datagram and of its sender's address. The event owns the
// payload, so both are freed once whether or not a handler took the message.
#include <netinet/in.h>

#include <cstdint>
#include <vector>

struct RWallCommand {
    std::vector<uint8_t> Data_pu8;  // the message head and its body, as received
    sockaddr_in PeerAddrIn_r{};
};
