#include "common/net/tcp_server_core.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/net/tcp_server_threads.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/thread.h"

using namespace std::chrono_literals;

namespace common::detail {
using namespace common::net;

namespace {

platform::Log gLog("tcpserver");
thread_local const ServerCore* tlCurrentCore = nullptr;

// Threads check their marks at least every 100 ms; only a handler can hold
// one longer.
constexpr auto kThreadsLeaveTimeout = 10s;
constexpr auto kListenStartTimeout = 20ms * 5001;
constexpr auto kActiveWaitTimeout = 20ms * 2001;
constexpr int kListenBacklog = 1024;

int64_t nowSeconds() { return static_cast<int64_t>(platform::GetTickCount64() / 1000); }

}  // namespace

ServerCore::ServerCore() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        gLog.error("no wake pair for the listen thread: %s", std::strerror(errno));
        return;
    }
    wake_[0].reset(fds[0]);
    wake_[1].reset(fds[1]);
    setNonBlocking(fds[0], true);
    setNonBlocking(fds[1], true);
}

ServerCore::~ServerCore() = default;

void ServerCore::markCurrentThread(const ServerCore* core) { tlCurrentCore = core; }
bool ServerCore::isOwnThread() const { return tlCurrentCore == this; }

bool ServerCore::takeSeat(uint64_t generation) {
    std::lock_guard lock(seatsMutex_);
    if (generation_ != generation) return false;
    ++seats_;
    return true;
}

void ServerCore::leaveSeat() {
    {
        std::lock_guard lock(seatsMutex_);
        --seats_;
    }
    seatsChanged_.notify_all();
}

bool ServerCore::sessionIs(uint64_t generation) const {
    return generation_.load() == generation && !platform::applicationTerminating();
}

bool ServerCore::listenIsCurrent(uint64_t generation, uint64_t listenGeneration) const {
    return sessionIs(generation) && listenGeneration_.load() == listenGeneration;
}

void ServerCore::endSession() {
    {
        std::lock_guard lock(seatsMutex_);
        active_ = false;
        ++generation_;
    }
    seatsChanged_.notify_all();
    wakeListenThread();
}

bool ServerCore::waitSeatsAtMost(int allowed, std::chrono::milliseconds timeout) {
    std::unique_lock lock(seatsMutex_);
    return seatsChanged_.wait_for(lock, timeout, [&] { return seats_ <= allowed; });
}

bool ServerCore::open(int eventThreadCount, uint32_t listenStackSize) {
    if (active_) return true;
    if (!wake_[0]) return false;
    uint64_t generation;
    {
        std::lock_guard lock(seatsMutex_);
        generation = ++generation_;
    }
    if (!startListenThread(generation, listenStackSize)) {
        endSession();
        return false;
    }
    {
        std::lock_guard lock(seatsMutex_);
        if (generation_ != generation) return false;  // closed meanwhile
        active_ = true;
    }
    seatsChanged_.notify_all();
    startEventThreads(eventThreadCount, generation);
    return true;
}

// Starts a listen thread and waits until it listens or gives up.
bool ServerCore::startListenThread(uint64_t generation, uint32_t stackSize) {
    ++listenGeneration_;
    {
        std::lock_guard lock(seatsMutex_);
        listenState_ = ListenState::Pending;
        ++listenThreads_;
    }
    auto* thread = new TThread_ServerSocketListen(shared_from_this(), generation, stackSize);
    if (!thread->Actived_b8p() || !thread->seated()) {
        if (!thread->Actived_b8p()) TThread::DiscardUnstarted(thread);
        listenLeft();
        return false;
    }
    std::unique_lock lock(seatsMutex_);
    const bool answered = seatsChanged_.wait_for(lock, kListenStartTimeout,
                                                 [&] { return listenState_ != ListenState::Pending; });
    if (!answered) gLog.error("port %u: the listen thread did not start listening", port.load());
    return answered && listenState_ == ListenState::Listening;
}

void ServerCore::startEventThreads(int count, uint64_t generation) {
    for (int i = 0; i < count; ++i) {
        auto* thread = new TThread_MultiConnectorEvent(shared_from_this(), generation);
        if (!thread->Actived_b8p()) TThread::DiscardUnstarted(thread);
    }
}

// Ends the session, waits for every thread but the caller's own to leave its
// loop, then closes the connectors, reporting each open one.
void ServerCore::close() {
    endSession();
    const int own = isOwnThread() ? 1 : 0;
    if (!waitSeatsAtMost(own, kThreadsLeaveTimeout))
        gLog.error("port %u: a server thread is still in a handler after %lld s; its connectors stay alive",
                   port.load(), static_cast<long long>(kThreadsLeaveTimeout / 1s));
    for (auto* connector : snapshot()) connector->Close(true);
}

void ServerCore::closeFromListenThread() { close(); }

// Replaces the listen thread (and its listening socket); the connectors and
// the event threads stay.
bool ServerCore::refreshListen() {
    if (!active_) return false;
    ++listenGeneration_;
    wakeListenThread();
    {
        std::unique_lock lock(seatsMutex_);
        if (!seatsChanged_.wait_for(lock, kThreadsLeaveTimeout, [&] { return listenThreads_ == 0; })) {
            gLog.error("port %u: the old listen thread does not end", port.load());
            return false;
        }
    }
    if (startListenThread(generation_, 0)) return true;
    close();
    return false;
}

int ServerCore::openListeningSocket() {
    UniqueFd fd{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    const sockaddr_in address = anyAddress(port);
    if (!fd || !setIntOption(fd.get(), SOL_SOCKET, SO_REUSEADDR, 1) || !setNonBlocking(fd.get(), true) ||
        ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), kListenBacklog) != 0) {
        gLog.warn("tcp port %u: cannot listen: %s", port.load(), std::strerror(errno));
        return -1;
    }
    return fd.release();
}

void ServerCore::reportListening(uint64_t listenGeneration, bool ok) {
    {
        std::lock_guard lock(seatsMutex_);
        if (listenGeneration_ != listenGeneration) return;
        listenState_ = ok ? ListenState::Listening : ListenState::Failed;
    }
    seatsChanged_.notify_all();
}

void ServerCore::listenLeft() {
    {
        std::lock_guard lock(seatsMutex_);
        --listenThreads_;
    }
    seatsChanged_.notify_all();
}

bool ServerCore::waitUntilActive(uint64_t generation) {
    std::unique_lock lock(seatsMutex_);
    return seatsChanged_.wait_for(lock, kActiveWaitTimeout, [&] { return active_ || generation_ != generation; }) &&
           generation_ == generation;
}

void ServerCore::wakeListenThread() {
    const char byte = 1;
    if (wake_[1]) (void)::write(wake_[1].get(), &byte, 1);  // a full pipe is awake already
}

void ServerCore::drainWake() {
    char sink[64];
    while (::read(wake_[0].get(), sink, sizeof sink) > 0) {
    }
}

void ServerCore::acceptOne(int listenFd) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept(listenFd, reinterpret_cast<sockaddr*>(&peer), &length);
    if (fd < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
            gLog.warnEvery(10s, "tcp port %u: accept failed: %s", port.load(), std::strerror(errno));
            platform::Sleep(10);  // out of descriptors: do not spin
        }
        return;
    }
    // A full send buffer then gives 0 from a send instead of blocking the caller.
    if (!setNonBlocking(fd, true)) {
        closeAbortively(fd);
        return;
    }
    TConnector_TCP* connector = slotForAccept();
    connector->resetForAccept(fd, peer, nowSeconds());
    TConnectorNotifyEvent handler = OnConnect;
    if (handler) {
        try {
            handler(*connector);
        } catch (...) {
            gLog.warnEvery(10s, "OnConnect of %s: handler threw", peerText(peer).c_str());
        }
    }
    connector->releaseClaim();
}

TConnector_TCP* ServerCore::slotForAccept() {
    std::lock_guard lock(CS_Spliter_tm);
    for (auto& connector : connectors_)
        if (connector->isIdle()) return connector.get();
    connectors_.push_back(std::make_unique<TConnector_TCP>(*this));
    return connectors_.back().get();
}

void ServerCore::sweepAll() {
    const int64_t now = nowSeconds();
    for (auto* connector : snapshot()) {
        if (connector->sweep(now) != TConnector_TCP::SweepStep::TimedOut) continue;
        gLog.info("connector %s: silent for %lld s, closed", connector->IP_s8p().c_str(),
                  static_cast<long long>(now - connector->Heart_Second_n64p()));
        connector->Close(true);
    }
}

// The next connector for a shared event thread, held for it: from the last
// position to the end, then from the start.
TConnector_TCP* ServerCore::nextForRotation() {
    std::lock_guard lock(CS_Spliter_tm);
    if (!active_) return nullptr;
    const size_t count = connectors_.size();
    for (size_t step = 0; step < count; ++step) {
        const size_t index = (spliterPos_ + step) % count;
        if (connectors_[index]->claimIfServable()) {
            spliterPos_ = index + 1;
            return connectors_[index].get();
        }
    }
    spliterPos_ = 0;
    return nullptr;
}

TConnectorNotifyEvent ServerCore::serverOnRead() { return OnRead; }
TConnectorNotifyEvent ServerCore::serverOnDisconnect() { return OnDisconnect; }

int ServerCore::connectorCount() {
    std::lock_guard lock(CS_Spliter_tm);
    return static_cast<int>(connectors_.size());
}

TConnector_TCP* ServerCore::connector(int index) {
    std::lock_guard lock(CS_Spliter_tm);
    if (index < 0 || static_cast<size_t>(index) >= connectors_.size()) return nullptr;
    return connectors_[index].get();
}

std::vector<TConnector_TCP*> ServerCore::snapshot() {
    std::lock_guard lock(CS_Spliter_tm);
    std::vector<TConnector_TCP*> all;
    all.reserve(connectors_.size());
    for (auto& connector : connectors_) all.push_back(connector.get());
    return all;
}

}  // namespace common::detail
