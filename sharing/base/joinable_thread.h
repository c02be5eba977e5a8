#pragma once
// The thread class under the 64-bit programs' thread objects. Unlike common's
// TThread, which deletes itself, a joinable thread belongs to its owner: the
// owner's destruction stops and joins it, so nobody touches a freed worker.
//
// The native thread exists from construction and holds at a gate until Resume,
// since a C++ base cannot start a virtual body before the derived object
// exists; a class "created running" resumes at the end of its own constructor.
// A thread asked to stop before it was ever resumed never runs its body.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/base/tthread.h"
#include "platform/thread.h"

namespace sharing {

// One event of a thread object: set by the owner, read by the worker, so it
// sits under a lock of its own.
template <class Sender>
class ThreadEvent {
public:
    using Handler = std::function<void(Sender&)>;
    ThreadEvent() = default;
    explicit ThreadEvent(Handler handler) : handler_(std::move(handler)) {}
    void set(Handler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    Handler get() const {
        std::lock_guard lock(mutex_);
        return handler_;
    }

private:
    mutable std::mutex mutex_;  // guards handler_
    Handler handler_;
};

class JoinableThread {
public:
    JoinableThread(const JoinableThread&) = delete;
    JoinableThread& operator=(const JoinableThread&) = delete;

    // Lets the body start; later calls do nothing.
    void Resume();
    // Sets the stop request that bodies test on every pass; does not wait.
    void RequestStop();
    bool Terminated() const { return state_->terminated.load(); }
    // Resume was called (and the native thread exists).
    bool Started() const { return state_->resumed.load() && state_->created; }
    // The body has returned, or will never run.
    bool Finished() const { return state_->finished.load(); }
    // True on the worker itself.
    bool OnOwnThread() const;
    // Applied when the worker starts, or at once when it runs; false when refused.
    bool SetPriority(TThreadPriority priority);

protected:
    explicit JoinableThread(std::string name);
    virtual ~JoinableThread();

    virtual void Execute() = 0;
    // Every most-derived destructor calls this first, while its members still
    // exist: stop request, gate open, join. From the worker itself (a body that
    // frees its own object) the thread is detached instead; the worker then
    // touches only the shared state, which it co-owns.
    void StopAndJoin();

private:
    struct State {
        std::atomic<bool> terminated{false};
        std::atomic<bool> resumed{false};
        std::atomic<bool> finished{false};
        std::atomic<uint32_t> threadId{0};
        std::atomic<int> priority{-1};  // TThreadPriority to apply at start; -1 none
        bool created = false;           // written before the worker can run
        platform::ThreadGate gate{false};
    };
    static void run(std::shared_ptr<State> state, JoinableThread* self, std::string name);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace sharing
