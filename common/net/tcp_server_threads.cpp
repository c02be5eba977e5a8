#include "common/net/tcp_server_threads.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "common/net/socket_util.h"
#include "common/net/tcp_connector.h"
#include "common/net/tcp_server_core.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/thread.h"

using namespace std::chrono_literals;

namespace {
platform::Log gLog("tcpserver");
constexpr uint32_t kEventThreadStack = 16384;
constexpr int kSharedTurnSleepMs = 5;
constexpr int kSharedWaitMs = 5;
constexpr int kDedicatedTurnSleepMs = 2;
constexpr int kDedicatedWaitMs = 100;

// Anything but a handler's exception (those are swallowed where they run)
// ends the connector, as its state can no longer be trusted.
template <typename Turn>
void guardedTurn(TConnector_TCP& connector, Turn&& turn) {
    try {
        turn();
    } catch (const std::exception& e) {
        gLog.warnEvery(10s, "connector %s: %s, closed", connector.IP_s8p().c_str(), e.what());
        connector.Close(false);
    } catch (...) {
        gLog.warnEvery(10s, "connector %s: serving failed, closed", connector.IP_s8p().c_str());
        connector.Close(false);
    }
}
}  // namespace

namespace common::detail {

ServerSeat::ServerSeat(std::shared_ptr<ServerCore> core, uint64_t generation)
    : core_(std::move(core)), generation_(generation), held_(core_->takeSeat(generation)) {}

void ServerSeat::release() {
    if (!held_) return;
    held_ = false;
    core_->leaveSeat();
}

}  // namespace common::detail

using common::detail::ServerCore;

TThread_ServerSocketListen::TThread_ServerSocketListen(std::shared_ptr<ServerCore> core, uint64_t generation,
                                                       uint32_t stackSize)
    : TThread(stackSize, "tcp-listen"),
      seat_(std::move(core), generation),
      listenGeneration_(seat_.core().listenGeneration()) {
    platform::applicationThreadStarted();
    SetPriority_e8p(tpHighest);
    Resume();
}

TThread_ServerSocketListen::~TThread_ServerSocketListen() { platform::applicationThreadEnded(); }

bool TThread_ServerSocketListen::keepListening() const {
    return !Exited_b8m && seat_.core().listenIsCurrent(seat_.generation(), listenGeneration_);
}

void TThread_ServerSocketListen::Execute() {
    if (!seat_.held()) return;
    ServerCore& core = seat_.core();
    ServerCore::markCurrentThread(&core);
    common::net::UniqueFd fd{core.openListeningSocket()};
    core.reportListening(listenGeneration_, static_cast<bool>(fd));
    if (fd && core.waitUntilActive(seat_.generation())) listenLoop(fd.get());
    fd.reset();  // before the seat goes: a reopening owner binds the port again
    ServerCore::markCurrentThread(nullptr);
    core.listenLeft();
    seat_.release();
}

// Sweeps every sweep period, and waits for connections (or a wake from Close)
// until the next sweep is due.
void TThread_ServerSocketListen::listenLoop(int fd) {
    ServerCore& core = seat_.core();
    uint64_t nextSweepMs = 0;
    while (keepListening()) {
        PassGate();
        const uint64_t now = platform::GetTickCount64();
        const int periodMs = std::max(1, core.sweepPeriodMs.load());
        if (now >= nextSweepMs) {
            Update_Second_n64m = static_cast<int64_t>(now / 1000);
            core.sweepAll();
            nextSweepMs = now + periodMs;
            continue;
        }
        pollfd waits[2] = {{fd, POLLIN, 0}, {core.wakeFd(), POLLIN, 0}};
        const int waitMs = static_cast<int>(std::min<uint64_t>(nextSweepMs - now, periodMs));
        const int rc = ::poll(waits, 2, waitMs);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0 || (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL))) {
            gLog.error("tcp port %u: listening socket failed, server closed", core.port.load());
            core.closeFromListenThread();
            return;
        }
        if (waits[1].revents) core.drainWake();
        if (waits[0].revents & POLLIN) core.acceptOne(fd);
    }
}

TThread_MultiConnectorEvent::TThread_MultiConnectorEvent(std::shared_ptr<ServerCore> core, uint64_t generation)
    : TThread(kEventThreadStack, "tcp-events"), seat_(std::move(core), generation) {
    platform::applicationThreadStarted();
    SetPriority_e8p(tpNormal);
    Resume();
}

TThread_MultiConnectorEvent::~TThread_MultiConnectorEvent() { platform::applicationThreadEnded(); }

void TThread_MultiConnectorEvent::Execute() {
    if (!seat_.held()) return;
    ServerCore& core = seat_.core();
    ServerCore::markCurrentThread(&core);
    while (core.sessionIs(seat_.generation())) {
        PassGate();
        platform::Sleep(kSharedTurnSleepMs);
        TConnector_TCP* connector = core.nextForRotation();
        if (!connector) continue;
        guardedTurn(*connector, [&] { connector->serveTurn(kSharedWaitMs); });
        connector->releaseClaim();
    }
    ServerCore::markCurrentThread(nullptr);
    seat_.release();
}

TThread_ConnectorEvent::TThread_ConnectorEvent(std::shared_ptr<ServerCore> core, uint64_t generation,
                                               TConnector_TCP& connector, TThreadPriority priority)
    : TThread(kEventThreadStack, "tcp-connector"), seat_(std::move(core), generation), Connector_tm(&connector) {
    platform::applicationThreadStarted();
    SetPriority_e8p(priority);
    Resume();
}

TThread_ConnectorEvent::~TThread_ConnectorEvent() { platform::applicationThreadEnded(); }

bool TThread_ConnectorEvent::keepServing() const { return seat_.core().sessionIs(seat_.generation()); }

// Serves one connector until it closes. Data that a shared thread left in the
// receive buffer reaches the handler first.
void TThread_ConnectorEvent::Execute() {
    if (!seat_.held()) return;
    ServerCore::markCurrentThread(&seat_.core());
    TConnector_TCP& connector = *Connector_tm;
    bool first = true;
    while (keepServing()) {
        PassGate();
        platform::Sleep(kDedicatedTurnSleepMs);
        if (!connector.tryClaim()) continue;  // still held by OnConnect or a shared thread
        guardedTurn(connector, [&] {
            if (first && connector.hasBufferedData()) connector.callOnRead();
            first = false;
            connector.serveTurn(kDedicatedWaitMs);
        });
        connector.releaseClaim();
        if (!connector.ActiveEx_b8p()) break;
    }
    connector.dedicatedThreadLeft();
    Connector_tm = nullptr;
    ServerCore::markCurrentThread(nullptr);
    seat_.release();
}
