#pragma once
// Answers the senders' searches on UDP 34543 with this receiver's address and
// control port, and turns the control server's viewer input (555 mouse, 556
// key) into remote-input messages for the sender sharing into that viewer.
#include <cstdint>
#include <span>

#include "common/net/udp_server.h"

namespace receiver {

class TManager_DesktopSharer;

class TSearcherServer {
public:
    TSearcherServer(uint64_t ownId, TManager_DesktopSharer& manager, uint16_t port = 34543);
    ~TSearcherServer();
    TSearcherServer(const TSearcherServer&) = delete;
    TSearcherServer& operator=(const TSearcherServer&) = delete;

    bool Active() const { return UDPServer_tm.Active_b8p(); }

private:
    void onDatagram(std::span<const uint8_t> data, const sockaddr_in& from);

    const uint64_t ownId_;
    TManager_DesktopSharer& manager_;
    TServerSocket_UDP UDPServer_tm;
};

}  // namespace receiver
