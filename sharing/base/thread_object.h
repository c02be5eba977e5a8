#pragma once
// The worker thread of the 64-bit programs: runs its OnExecute event once,
// swallowing what the body throws, and can be stopped synchronously. The body
// tests Terminated() on every pass of its loop.
//
// The owner holds the object and frees it (which stops and joins the worker);
// the worker never frees itself, so a waiting Terminate can never touch a freed
// object. Terminate returns at once when there is nothing to wait for: a worker
// never resumed, one whose body has returned, or a call from the body itself
// (which would otherwise wait for ever).
//
// One class serves both users: the sender's form (created suspended, body set
// before Resume, Terminate waiting in 5 ms steps) and the player engine's
// (body and context given at creation, Terminate(Sync), OnDestroy).
#include <atomic>
#include <cstdint>
#include <chrono>
#include <string>
#include <utility>

#include "sharing/base/joinable_thread.h"

namespace sharing {

class TThreadObject;
using TThreadObjectEvent = ThreadEvent<TThreadObject>::Handler;

class TThreadObject final : public JoinableThread {
public:
    explicit TThreadObject(bool CreateSuspended_b8i, std::string name = "worker64");
    TThreadObject(bool CreateSuspended_b8i, TThreadObjectEvent OnExecute, void* Context_pi,
                  std::string name = "worker64");
    // OnDestroy first (owners clear their reference there), then stop and join.
    ~TThreadObject() override;

    // Set before Resume.
    void SetOnExecute(TThreadObjectEvent event) { OnExecute_fm.set(std::move(event)); }
    void SetOnDestroy(TThreadObjectEvent event) { OnDestroy_fm.set(std::move(event)); }

    bool Exited_b8m() const { return Finished(); }
    bool Terminating_b8m() const { return Terminating_b8m_.load(); }

    // Stop request, then waits in 5 ms steps until the body has returned.
    void Terminate();
    // Stop request; with Sync waits in 1 ms steps until the body has returned.
    void Terminate(bool Sync_b8i);

    // Free for the owner; the worker never reads them.
    int32_t Tag_n32c = 0;
    int64_t Tag_n64c = 0;
    void* Data_pc = nullptr;
    // For the body, given at creation or set before Resume.
    void* Context_pm = nullptr;

protected:
    void Execute() override;

private:
    void waitForExit(std::chrono::milliseconds step);

    ThreadEvent<TThreadObject> OnExecute_fm;
    ThreadEvent<TThreadObject> OnDestroy_fm;
    std::atomic<bool> Terminating_b8m_{false};
};

}  // namespace sharing
