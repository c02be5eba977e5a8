#pragma once
// The system's TCP server: listens on one port, accepts peers into reusable
// connectors, serves their data and close through a small pool of shared event
// threads (or a dedicated thread per connector), times out silent peers and
// recycles the slots of closed ones. No framing: messages carry their own head.
#include <chrono>
#include <cstdint>
#include <memory>

#include "common/net/tcp_connector.h"

class TServerSocket_TCP {
    // First, so that the event references below can bind into it.
    std::shared_ptr<common::detail::ServerCore> core_;

public:
    TServerSocket_TCP();
    // Closes when active; returns once the server's threads have left their
    // loops, so no handler runs afterwards.
    ~TServerSocket_TCP();
    TServerSocket_TCP(const TServerSocket_TCP&) = delete;
    TServerSocket_TCP& operator=(const TServerSocket_TCP&) = delete;

    // ListenStackSize_n32i 0: the platform's default.
    bool Open(int EventThreadCount_n32i, int ListenStackSize_n32i = 0);
    void Close();
    bool RefreshListion();

    bool Active_b8p() const;
    void SetActive_b8p(bool active);
    uint16_t Port_u16p() const;
    void SetPort_u16p(uint16_t port);  // ignored while active
    int ConnectorCounts_n32p();        // slots, idle ones included
    TConnector_TCP* GetConnector(int Index_n32i);

    // How often silent peers are timed out and closed slots recycled, and so
    // also the listen thread's longest wait; 5 s unless changed.
    void setSweepPeriod(std::chrono::milliseconds period);

    // Set before Open; they run in the server's threads (OnConnect in the listen
    // thread, with the connector held by it until OnConnect returns).
    TConnectorNotifyEvent& OnConnect;
    TConnectorNotifyEvent& OnDisconnect;
    TConnectorNotifyEvent& OnRead;
};
