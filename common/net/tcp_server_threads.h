#pragma once
// The threads of a TCP server: one listen thread (accepts, OnConnect, sweeps),
// a few shared event threads that take the connectors in turn, and dedicated
// threads that serve one connector each. They hold the server's core and a
// seat in it from construction until they leave their loop.
#include <atomic>
#include <cstdint>
#include <memory>

#include "common/base/tthread.h"

class TConnector_TCP;
namespace common::detail {
class ServerCore;

// Holds a seat in the core until released; a thread that never started gives
// its seat back through its owner.
class ServerSeat {
public:
    ServerSeat(std::shared_ptr<ServerCore> core, uint64_t generation);
    ~ServerSeat() { release(); }
    ServerSeat(const ServerSeat&) = delete;
    ServerSeat& operator=(const ServerSeat&) = delete;
    bool held() const { return held_; }
    void release();
    ServerCore& core() const { return *core_; }
    uint64_t generation() const { return generation_; }

private:
    std::shared_ptr<ServerCore> core_;
    uint64_t generation_;
    bool held_;
};
}  // namespace common::detail

class TThread_ServerSocketListen : public TThread {
public:
    TThread_ServerSocketListen(std::shared_ptr<common::detail::ServerCore> core, uint64_t generation,
                               uint32_t stackSize);
    ~TThread_ServerSocketListen() override;
    void Close() { Exited_b8m = true; }
    bool seated() const { return seat_.held(); }

protected:
    void Execute() override;

private:
    bool keepListening() const;
    void listenLoop(int fd);

    common::detail::ServerSeat seat_;
    uint64_t listenGeneration_;
    std::atomic<bool> Exited_b8m{false};
    int64_t Update_Second_n64m = 0;
};

class TThread_MultiConnectorEvent : public TThread {
public:
    TThread_MultiConnectorEvent(std::shared_ptr<common::detail::ServerCore> core, uint64_t generation);
    ~TThread_MultiConnectorEvent() override;
    bool seated() const { return seat_.held(); }

protected:
    void Execute() override;

private:
    common::detail::ServerSeat seat_;
};

class TThread_ConnectorEvent : public TThread {
public:
    TThread_ConnectorEvent(std::shared_ptr<common::detail::ServerCore> core, uint64_t generation,
                           TConnector_TCP& connector, TThreadPriority priority);
    ~TThread_ConnectorEvent() override;
    TConnector_TCP* Connector_tp() const { return Connector_tm; }
    bool seated() const { return seat_.held(); }

protected:
    void Execute() override;

private:
    bool keepServing() const;

    common::detail::ServerSeat seat_;
    TConnector_TCP* Connector_tm;
};
