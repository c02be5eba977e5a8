#pragma once
// The SDK's priority thread pool: a dispatcher thread hands queued tasks to
// workers, between a minimum and a maximum count of them, and a timer trims
// workers that stood idle too long.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "libs/camera/util/thread.h"

namespace camsdk {

class PoolWorker;

class PoolTask {
public:
    explicit PoolTask(int32_t priority = 0, bool concurrent = false) : priority_(priority), concurrent_(concurrent) {}
    virtual ~PoolTask() = default;
    // true: run again at once.
    virtual bool run() = 0;
    // Called once the pool lets the task go; the default deletes it.
    virtual void release() { delete this; }
    int32_t priority() const { return priority_; }

private:
    friend class ThreadPool;
    friend class PoolWorker;
    int32_t priority_;     // higher first
    bool concurrent_;      // may be handed out while it runs
    bool running_ = false;
};

struct PoolTiming {
    uint32_t trimPeriodMs = 600000;
    uint32_t idleLimitSeconds = 1800;
};

class ThreadPool : public Thread {
public:
    explicit ThreadPool(PoolTiming timing = {});
    ~ThreadPool() override;

    // Counted: each call needs its Cleanup. Counts below 2 are taken as 1.
    bool initialize(uint32_t minWorkers, uint32_t maxWorkers);
    void cleanup();
    // The pool owns task until it releases it; false (task released) when shut down.
    bool addTask(PoolTask* task);

    size_t workerCount();
    size_t busyCount();
    // What the trim task does, on the calling thread.
    void trim();

private:
    friend class PoolWorker;
    void run() override;
    PoolTask* takeTask();
    std::shared_ptr<PoolWorker> takeWorker();
    void workerDone(PoolWorker* worker);
    void shutDown();

    const PoolTiming timing_;
    std::mutex configMutex_;  // guards min_, max_, users_
    uint32_t min_ = 1;
    uint32_t max_ = 1;
    int users_ = 0;
    std::atomic<bool> shutDown_{false};
    std::unique_ptr<Timer> timer_;

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::list<PoolTask*> queue_;  // by priority, first come first among equals

    std::mutex busyMutex_;
    std::list<std::shared_ptr<PoolWorker>> busy_;

    std::mutex idleMutex_;
    std::condition_variable idleChanged_;
    std::list<std::shared_ptr<PoolWorker>> idle_;
};

}  // namespace camsdk
