/*
 * Gives client sockets their event service and their delayed deletion. Shared service spreads
 * sockets over a fixed number of groups, whose threads serve one socket of their list per turn;
 * dedicated service gives one connection its own thread. Both mark the socket with Eventing_b8m
 * and count themselves in holders_ while they work on it, and drop it when serveTurn returns
 * false. Freed sockets wait in a list until a separate thread finds their delay over and deletes
 * them.
 */
#include "common/net/tcp_client_threads.h"

#include <algorithm>

#include "common/net/tcp_client.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

class TThread_SocketEvent_TCP : public TThread {
public:
    explicit TThread_SocketEvent_TCP(int group)
        : TThread(16384, "tcp-events"), Group_n32m(group) {
        Resume();
    }

protected:
    void Execute() override {
        auto& manager = TClientSocket_TCP_EventThreadManager::instance();
        while (!platform::applicationTerminating()) {
            PassGate();
            // ServeTurn does not wait for data, so this pause keeps an idle group from spinning.
            platform::Sleep(2);
            manager.ServeTurn(Group_n32m);
        }
    }

private:
    const int Group_n32m;
};

}  // namespace

// Destroys freed sockets once their delay has passed.
class TThread_FreeClientSocket_TCP : public TThread {
public:
    TThread_FreeClientSocket_TCP() : TThread(16384, "tcp-free") { Resume(); }

protected:
    void Execute() override {
        auto& manager = TClientSocket_TCP_EventThreadManager::instance();
        while (!platform::applicationTerminating()) {
            PassGate();
            TClientSocket_TCP* due = takeDue(manager);
            if (due) {
                delete due;
                platform::Sleep(5);
            } else {
                platform::Sleep(100);
            }
        }
    }

private:
    // Only unlists the socket under the lock; the caller deletes it afterwards, as the destructor
    // may wait for holders and would block FreeLater. Delays differ between sockets, so the search
    // does not stop at the oldest. Freed at tick 10000 with a delay of 8000, a socket is due from
    // 18000.
    static TClientSocket_TCP* takeDue(TClientSocket_TCP_EventThreadManager& manager) {
        std::lock_guard lock(manager.freeMutex_);
        const uint64_t now = manager.FreeClockNow();
        for (auto it = manager.freeList_.begin(); it != manager.freeList_.end(); ++it) {
            TClientSocket_TCP* s = *it;
            if (now - s->ToFreeTime_u64m >= s->freeDelayMs_) {
                manager.freeList_.erase(it);
                return s;
            }
        }
        return nullptr;
    }
};

TThread_Sigle_SocketEvent_TCP::TThread_Sigle_SocketEvent_TCP(TClientSocket_TCP* socket, uint64_t generation)
    : TThread(16384, "tcp-socket"), ParentSocket_tm(socket), generation_(generation) {
    // Counted before the thread starts, so a destructor that runs early already waits for it.
    ++socket->holders_;
    Resume();
}

void TThread_Sigle_SocketEvent_TCP::Execute() {
    platform::applicationThreadStarted();
    TClientSocket_TCP* socket = ParentSocket_tm;
    while (!Exited_b8m && !platform::applicationTerminating()) {
        PassGate();
        socket->Eventing_b8m = true;
        const bool keep = socket->serveTurn(generation_, 20);
        socket->Eventing_b8m = false;
        if (!keep) break;
        platform::Sleep(1);
    }
    // The last touch of the socket: once the count drops, a waiting destructor may finish.
    --socket->holders_;
    platform::applicationThreadEnded();
}

TClientSocket_TCP_EventThreadManager& TClientSocket_TCP_EventThreadManager::instance() {
    // Never destroyed: threads that outlive main may still look at it.
    static auto* manager = new TClientSocket_TCP_EventThreadManager();
    return *manager;
}

TClientSocket_TCP_EventThreadManager::TClientSocket_TCP_EventThreadManager() = default;

void TClientSocket_TCP_EventThreadManager::AddClientSocket(TClientSocket_TCP* socket, uint64_t generation) {
    // Keeps two adds from choosing a group by the same counts. With 3, 1 and 2 sockets the second
    // group wins; a tie goes to the first.
    std::lock_guard choose(CS_tm);
    int best = 0;
    size_t fewest = SIZE_MAX;
    for (int g = 0; g < kGroups; ++g) {
        std::lock_guard lock(groups_[g].ActCS_tm);
        if (groups_[g].ClientSocket_tm.size() < fewest) {
            fewest = groups_[g].ClientSocket_tm.size();
            best = g;
        }
    }
    Group& group = groups_[best];
    std::lock_guard lock(group.ActCS_tm);
    group.ClientSocket_tm.push_back({socket, generation});
    if (group.threads < static_cast<int>(group.ClientSocket_tm.size()) && group.threads < kThreadsPerGroup) {
        ++group.threads;
        new TThread_SocketEvent_TCP(best);
    }
}

void TClientSocket_TCP_EventThreadManager::Forget(TClientSocket_TCP* socket) {
    for (auto& group : groups_) {
        std::lock_guard lock(group.ActCS_tm);
        std::erase_if(group.ClientSocket_tm, [&](const Entry& e) { return e.socket == socket; });
    }
}

int TClientSocket_TCP_EventThreadManager::SocketCount() {
    int count = 0;
    for (auto& group : groups_) {
        std::lock_guard lock(group.ActCS_tm);
        count += static_cast<int>(group.ClientSocket_tm.size());
    }
    return count;
}

void TClientSocket_TCP_EventThreadManager::ServeTurn(int g) {
    Group& group = groups_[g];
    Entry entry{};
    {
        std::lock_guard lock(group.ActCS_tm);
        const size_t n = group.ClientSocket_tm.size();
        for (size_t k = 0; k < n && !entry.socket; ++k) {
            // Starts after the socket picked last, so each gets its turn: index 3 with 3 entries
            // wraps to 0.
            const size_t i = (group.GroupIndex_n32m + k) % n;
            Entry& candidate = group.ClientSocket_tm[i];
            if (candidate.socket->Eventing_b8m) continue;
            entry = candidate;
            group.GroupIndex_n32m = i + 1;
        }
        if (!entry.socket) return;
        // Marked and counted under the list's lock, so either Forget has removed the entry before
        // this or the destructor finds the holder.
        entry.socket->Eventing_b8m = true;
        ++entry.socket->holders_;
    }
    // Runs without the group's lock. AddClientSocket takes that lock while its caller holds the
    // socket's CS_tm, and serveTurn takes CS_tm, so keeping it here could deadlock.
    const bool keep = entry.socket->serveTurn(entry.generation, 0);
    std::lock_guard lock(group.ActCS_tm);
    entry.socket->Eventing_b8m = false;
    // From here on the socket may be destroyed, so only its pointer value is compared below.
    --entry.socket->holders_;
    if (!keep)
        std::erase_if(group.ClientSocket_tm, [&](const Entry& e) { return e.socket == entry.socket; });
}

void TClientSocket_TCP_EventThreadManager::FreeLater(TClientSocket_TCP* socket) {
    std::lock_guard lock(freeMutex_);
    // The free thread starts with the first freed socket; the flag, guarded by freeMutex_, keeps
    // it to one.
    if (!freeThreadStarted_) {
        freeThreadStarted_ = true;
        new TThread_FreeClientSocket_TCP();
    }
    freeList_.push_back(socket);
}
