#pragma once
// The threads behind TClientSocket_TCP: a dedicated event thread per socket,
// the process-wide manager of shared event threads (16 groups of at most four
// threads each), and the delayed-free thread that destroys freed sockets.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "common/base/tthread.h"
#include "platform/clock.h"

class TClientSocket_TCP;

class TThread_Sigle_SocketEvent_TCP : public TThread {
public:
    TThread_Sigle_SocketEvent_TCP(TClientSocket_TCP* socket, uint64_t generation);
    void Close() { Exited_b8m = true; }

protected:
    void Execute() override;

private:
    std::atomic<bool> Exited_b8m{false};
    TClientSocket_TCP* ParentSocket_tm;
    uint64_t generation_;
};

class TClientSocket_TCP_EventThreadManager {
public:
    static constexpr int kGroups = 16;
    static constexpr int kThreadsPerGroup = 4;

    static TClientSocket_TCP_EventThreadManager& instance();

    // Puts the socket into the group with the fewest sockets.
    void AddClientSocket(TClientSocket_TCP* socket, uint64_t generation);
    // Drops the socket from its group; no thread takes it for a new turn afterwards.
    void Forget(TClientSocket_TCP* socket);
    // Hands a freed socket to the delayed-free thread.
    void FreeLater(TClientSocket_TCP* socket);
    // The clock that times the delayed free, in ms; tests put in their own so
    // that a delay of 30 s passes without waiting it out.
    using FreeClock = uint64_t (*)();
    void SetFreeClock(FreeClock clock) { freeClock_ = clock ? clock : &platform::GetTickCount64; }
    uint64_t FreeClockNow() const { return freeClock_.load()(); }
    int SocketCount();

    // One turn of a shared thread of group g: serves its next socket, if any.
    void ServeTurn(int group);

private:
    TClientSocket_TCP_EventThreadManager();
    struct Entry {
        TClientSocket_TCP* socket;
        uint64_t generation;
    };
    struct Group {
        std::mutex ActCS_tm;  // guards the fields below
        std::vector<Entry> ClientSocket_tm;
        size_t GroupIndex_n32m = 0;
        int threads = 0;
    };
    Group groups_[kGroups];
    std::mutex CS_tm;  // guards the choice of a group

    std::mutex freeMutex_;  // guards freeList_
    std::vector<TClientSocket_TCP*> freeList_;
    bool freeThreadStarted_ = false;
    std::atomic<FreeClock> freeClock_{&platform::GetTickCount64};
    friend class TThread_FreeClientSocket_TCP;
};
