#pragma once
// The system's own thread base. A thread object belongs to its own thread: the
// thread runs Execute once, marks itself terminated, waits 100 ms and deletes
// itself. Owners stop a thread through the descendant's own stop mark (a Close
// that sets it) and then forget the object; they never delete it.
//
// Descendants follow one pattern: the constructor passes the stack size to this
// base (the thread is always created suspended, since a C++ base cannot start a
// virtual body before the derived object exists), fills its own fields, may set
// the priority, then calls Resume. Execute loops test the stop mark on every
// pass and call PassGate between passes so that Suspend takes effect.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/thread.h"

enum TThreadPriority : uint8_t {
    tpIdle = 0,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical,
};

class TThread {
public:
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Resume();
    void Suspend();

    bool Actived_b8p() const { return Handle_u32m != 0; }
    uint32_t Handle_u32p() const { return Handle_u32m; }
    uint32_t ThreadID_u32p() const { return ThreadID_u32m.load(); }
    bool Suspended_b8p() const { return Suspended_b8m.load(); }
    bool Terminated_b8p() const { return Terminated_b8m.load(); }
    TThreadPriority Priority_e8p() const;
    void SetPriority_e8p(TThreadPriority priority);

    // Objects of this base alive in the process (tests wait for threads to end).
    static int LiveCount();
    // A thread whose platform thread never started is released by its owner here.
    static void DiscardUnstarted(TThread* thread);

protected:
    explicit TThread(uint32_t StackSize_u32i, std::string name = "wall");
    virtual ~TThread();

    virtual void Execute() = 0;
    // Holds the calling (own) thread while it is suspended.
    void PassGate() { gate_.pass(); }

private:
    void threadProcedure();

    uint32_t Handle_u32m = 0;  // 1 once the platform thread exists
    std::atomic<uint32_t> ThreadID_u32m{0};
    std::atomic<bool> Suspended_b8m{true};
    std::atomic<bool> Terminated_b8m{false};
    platform::ThreadGate gate_{false};
    std::string name_;
};

// Thread priority as a nice value, indexed by TThreadPriority.
constexpr int kThreadPriorityNice[] = {19, 10, 5, 0, -5, -10, -19};
