#pragma once
// What the UDP server socket and the multicast socket have in common: one
// bound, non-blocking datagram socket under one lock, its active flag, the read
// buffer its listener thread fills, the link to that listener, and the buffer
// size properties. Each socket adds how it opens, reads and sends.
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/net/listener_link.h"
#include "common/net/socket_util.h"
#include "common/base/tthread.h"
#include "platform/log.h"

namespace common::net {

class BoundDatagramSocket {
public:
    BoundDatagramSocket(const BoundDatagramSocket&) = delete;
    BoundDatagramSocket& operator=(const BoundDatagramSocket&) = delete;

    bool Active_b8p() const { return Active_b8m.load(); }

    // SO_RCVBUF / SO_SNDBUF; -1 while closed. Writes act only while active, with
    // a positive size; a new receive size also replaces the read buffer.
    int32_t ReceiveBufferSize_n32p() const;
    void SetReceiveBufferSize_n32p(int32_t bytes);
    int32_t SendBufferSize_n32p() const;
    void SetSendBufferSize_n32p(int32_t bytes);

protected:
    // log: the owning area's, which outlives every socket.
    explicit BoundDatagramSocket(platform::Log& log) : log_(log) {}
    virtual ~BoundDatagramSocket() = default;

    // Who the socket is in log lines ("server: port 36963").
    virtual std::string logName() const = 0;
    // Gives the socket up: no listener, no descriptor, no read buffer. Owners
    // that keep more state add to it.
    virtual void closeLocked();

    // The frame of Open: under the lock, at most once while active, a port of 0
    // refused; a failed or throwing openLocked is undone with closeLocked.
    template <class OpenLocked>
    bool openOnce(uint16_t port, OpenLocked&& openLocked) {
        std::lock_guard lock(CS_tm);
        if (!Enable_b8m || Active_b8m || port == 0) return Active_b8m;
        try {
            if (!openLocked()) closeLocked();
        } catch (const std::exception& e) {
            log_.error("%s: open failed: %s", logName().c_str(), e.what());
            closeLocked();
        }
        return Active_b8m;
    }

    // Starts a Listener thread on a new link to owner (this socket).
    template <class Listener, class Owner>
    bool startListenerLocked(Owner* owner) {
        auto link = std::make_shared<ListenerLink<Owner>>(owner);
        link_ = link;
        bool started = false;
        auto* listener = new Listener(std::move(link), started);
        if (!started) {
            TThread::DiscardUnstarted(listener);
            log_.error("%s: no listener thread", logName().c_str());
        }
        return started;
    }

    // First half of Close, without the lock: after it no listener pass is in
    // flight and none follows. The owner then takes the lock and closes.
    void detachListener();

    // Listener side, under the link.
    int listenDescriptor() const { return SocketHandle_u32m.get(); }

    // Runs one listener pass; what it throws is logged, never passed on.
    template <class Pass>
    void guardPass(Pass&& pass) {
        try {
            pass();
        } catch (const std::exception& e) {
            log_.warnEvery(std::chrono::seconds(30), "%s: handler failed: %s", logName().c_str(), e.what());
        } catch (...) {
            log_.warnEvery(std::chrono::seconds(30), "%s: handler failed", logName().c_str());
        }
    }

    const bool Enable_b8m = true;  // no start-up of a socket library on this platform
    platform::Log& log_;
    UniqueFd SocketHandle_u32m;
    std::atomic<bool> Active_b8m{false};
    mutable std::mutex CS_tm;                    // guards the socket, its options, the buffer and the owner's state
    std::shared_ptr<ListenerLinkControl> link_;  // to the listener, while there is one
    std::vector<uint8_t> ReceiveBuffer_pu8m;
};

}  // namespace common::net
