#pragma once
// The state of one TCP server that its threads share. The server object is a
// handle over it; the listen, shared and dedicated threads each hold the core,
// so a thread that outlives its server (they delete themselves later) never
// meets freed memory. Close waits for the threads to leave their loops, so in
// the normal case no handler runs once Close or the destructor has returned.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/net/socket_util.h"
#include "common/net/tcp_connector.h"

namespace common::detail {

class ServerCore : public std::enable_shared_from_this<ServerCore> {
public:
    ServerCore();
    ~ServerCore();

    // Owner's operations (one owner thread at a time).
    bool open(int eventThreadCount, uint32_t listenStackSize);
    void close();
    bool refreshListen();
    bool active() const { return active_.load(); }
    int connectorCount();
    TConnector_TCP* connector(int index);

    std::atomic<uint16_t> port{0};
    std::atomic<int> sweepPeriodMs{5000};
    std::atomic<TServerSocket_TCP*> server{nullptr};
    TConnectorNotifyEvent OnConnect, OnDisconnect, OnRead;

    // Seats: every server thread holds one while it is in its loop; Close
    // waits until they are all given back.
    uint64_t generation() const { return generation_.load(); }
    bool takeSeat(uint64_t generation);
    void leaveSeat();
    bool sessionIs(uint64_t generation) const;
    static void markCurrentThread(const ServerCore* core);

    // Listen thread.
    bool listenIsCurrent(uint64_t generation, uint64_t listenGeneration) const;
    uint64_t listenGeneration() const { return listenGeneration_.load(); }
    int openListeningSocket();
    void reportListening(uint64_t listenGeneration, bool ok);
    void listenLeft();
    bool waitUntilActive(uint64_t generation);
    int wakeFd() const { return wake_[0].get(); }
    void drainWake();
    void acceptOne(int listenFd);
    void sweepAll();
    void closeFromListenThread();

    // Event threads.
    TConnector_TCP* nextForRotation();
    TConnectorNotifyEvent serverOnRead();
    TConnectorNotifyEvent serverOnDisconnect();

private:
    enum class ListenState { Pending, Listening, Failed };

    bool isOwnThread() const;
    void wakeListenThread();
    void endSession();
    bool waitSeatsAtMost(int allowed, std::chrono::milliseconds timeout);
    bool startListenThread(uint64_t generation, uint32_t stackSize);
    void startEventThreads(int count, uint64_t generation);
    TConnector_TCP* slotForAccept();
    std::vector<TConnector_TCP*> snapshot();

    std::atomic<bool> active_{false};
    std::atomic<uint64_t> generation_{0};
    std::atomic<uint64_t> listenGeneration_{0};
    net::UniqueFd wake_[2];  // Close wakes the listen thread out of its wait

    std::mutex seatsMutex_;  // guards seats_, listenState_, listenThreads_, active_'s changes
    std::condition_variable seatsChanged_;
    int seats_ = 0;
    ListenState listenState_ = ListenState::Pending;
    int listenThreads_ = 0;

    std::mutex CS_Spliter_tm;  // guards connectors_ and spliterPos_
    std::vector<std::unique_ptr<TConnector_TCP>> connectors_;
    size_t spliterPos_ = 0;
};

}  // namespace common::detail
