/*
 * Runs queued tasks on a set of worker threads that grows and shrinks. addTask() queues by
 * priority; the pool's own thread, in run(), takes the first runnable task, gets a worker from
 * takeWorker(), lists it as busy and hands it the task. The worker runs and releases the task and
 * goes back to the idle list through workerDone(). A timer calls trim() to end workers idle for
 * too long. initialize() and cleanup() count users, and the last cleanup() shuts the pool down for
 * good.
 */
#include "libs/camera/util/thread_pool.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "libs/camera/util/logger.h"
#include "libs/camera/util/timestamp.h"

namespace camsdk {

// One thread that waits for a task, runs it and reports back. task_ holds a single task, so hand()
// must wait until the worker has finished the one before.
class PoolWorker : public Thread {
public:
    explicit PoolWorker(ThreadPool& pool) : pool_(pool), lastActive_(TimeStamp::now().toSeconds()) {}
    ~PoolWorker() override { stop(); }

    void hand(PoolTask* task) {
        {
            std::lock_guard lock(mutex_);
            task_ = task;
            signalled_ = true;
        }
        wake_.notify_one();
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        join();
    }
    bool idleLongerThan(int64_t seconds) {
        std::lock_guard lock(mutex_);
        return !task_ && TimeStamp::now().toSeconds() - lastActive_ > seconds;
    }

private:
    void run() override {
        for (;;) {
            PoolTask* task = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return signalled_ || stop_; });
                // A task handed over before stop() still gets one run() call; the next round then
                // ends the thread.
                if (stop_ && !task_) return;
                signalled_ = false;
                task = task_;
            }
            runTask(task);
            {
                std::lock_guard lock(mutex_);
                task_ = nullptr;
                lastActive_ = TimeStamp::now().toSeconds();
            }
            // Called without mutex_, because trim() takes idleMutex_ first and a worker's mutex_
            // second.
            pool_.workerDone(this);
        }
    }
    void runTask(PoolTask* task) {
        if (!task) return;
        try {
            // run() is repeated while it returns true. The stop flag is looked at only between
            // calls, so stopping waits for the call in progress.
            while (task->run() && !stopRequested()) {
            }
        } catch (...) {
            CAM_ERR("CTask::Run() exception ThreadID[%d]", static_cast<int>(threadId()));
        }
        {
            // Cleared before release(), after which the task may be gone. The wake-up lets
            // takeTask() pick the same object if it was queued again.
            std::lock_guard lock(pool_.queueMutex_);
            task->running_ = false;
        }
        pool_.queueChanged_.notify_all();
        task->release();
    }
    bool stopRequested() {
        std::lock_guard lock(mutex_);
        return stop_;
    }

    ThreadPool& pool_;
    std::mutex mutex_;  // guards task_, stop_, signalled_, lastActive_
    std::condition_variable wake_;
    PoolTask* task_ = nullptr;
    bool stop_ = false;
    bool signalled_ = false;
    int64_t lastActive_;
};

namespace {

class TrimTask : public TimerTask {
public:
    TrimTask(ThreadPool& pool, uint32_t periodMs) : TimerTask(periodMs), pool_(pool) {}
    void run() override { pool_.trim(); }

private:
    ThreadPool& pool_;
};

}  // namespace

ThreadPool::ThreadPool(PoolTiming timing) : timing_(timing) {}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(configMutex_);
        users_ = 0;
    }
    shutDown();
}

bool ThreadPool::initialize(uint32_t minWorkers, uint32_t maxWorkers) {
    if (shutDown_) return false;
    std::lock_guard lock(configMutex_);
    ++users_;
    if (users_ == 1) {
        // A maximum below the minimum is logged and raised to it. Then both become at least 1, so
        // 0 and 0 give one worker.
        if (!CAM_CHECK(minWorkers <= maxWorkers)) maxWorkers = minWorkers;
        min_ = std::max<uint32_t>(minWorkers, 1);
        max_ = std::max<uint32_t>(maxWorkers, 1);
        timer_ = std::make_unique<Timer>();
        timer_->addTask(new TrimTask(*this, timing_.trimPeriodMs));
        for (uint32_t i = 0; i < min_; ++i) {
            auto worker = std::make_shared<PoolWorker>(*this);
            if (!worker->start()) continue;
            std::lock_guard idle(idleMutex_);
            idle_.push_back(std::move(worker));
        }
        start();
    }
    CAM_INFO("ThreadPool::Initialize(min:%d, max:%d), RefrenceCount[%d]", static_cast<int>(min_),
             static_cast<int>(max_), users_);
    return true;
}

void ThreadPool::cleanup() {
    {
        std::lock_guard lock(configMutex_);
        if (users_ <= 0) return;
        if (--users_ > 0) {
            CAM_INFO("ThreadPool::Cleanup(),  RefrenceCount[%d]", users_);
            return;
        }
    }
    // configMutex_ must be free here: shutDown() joins the timer and dispatcher threads, which
    // take it in trim() and takeWorker().
    shutDown();
}

void ThreadPool::shutDown() {
    if (shutDown_.exchange(true)) return;
    CAM_INFO("ThreadPool::Cleanup(), begin");
    // The order matters: the timer goes first, so no trim runs any more, then the queue, then the
    // dispatcher, which is what adds busy workers. Only then is the set of workers final and can
    // be stopped.
    if (timer_) timer_->stop();
    {
        std::lock_guard lock(queueMutex_);
        for (PoolTask* task : queue_) task->release();
        queue_.clear();
    }
    queueChanged_.notify_all();
    idleChanged_.notify_all();
    join();
    // Workers move themselves from busy to idle; stop them outside those locks.
    std::list<std::shared_ptr<PoolWorker>> all;
    {
        std::lock_guard lock(busyMutex_);
        all.splice(all.end(), busy_);
    }
    {
        std::lock_guard lock(idleMutex_);
        all.splice(all.end(), idle_);
    }
    for (auto& worker : all) worker->stop();
    all.clear();
    CAM_INFO("ThreadPool::Cleanup(), end");
}

bool ThreadPool::addTask(PoolTask* task) {
    if (!task) return false;
    if (shutDown_) {
        task->release();
        return false;
    }
    {
        std::lock_guard lock(queueMutex_);
        // Goes before the first task of lower priority, so equal ones keep their order: adding a 2
        // to 3, 2, 1 places it between the old 2 and the 1.
        auto at = std::find_if(queue_.begin(), queue_.end(),
                               [&](const PoolTask* queued) { return queued->priority_ < task->priority_; });
        queue_.insert(at, task);
    }
    queueChanged_.notify_all();
    return true;
}

PoolTask* ThreadPool::takeTask() {
    std::unique_lock lock(queueMutex_);
    for (;;) {
        if (shutDown_) return nullptr;
        // Passes over a task that is already running unless it is marked concurrent, so one object
        // queued twice does not run twice at once.
        auto it = std::find_if(queue_.begin(), queue_.end(),
                               [](const PoolTask* task) { return task->concurrent_ || !task->running_; });
        if (it != queue_.end()) {
            PoolTask* task = *it;
            queue_.erase(it);
            task->running_ = true;
            return task;
        }
        queueChanged_.wait_for(lock, std::chrono::milliseconds(500));
    }
}

std::shared_ptr<PoolWorker> ThreadPool::takeWorker() {
    {
        std::unique_lock lock(idleMutex_);
        if (idle_.empty()) idleChanged_.wait_for(lock, std::chrono::milliseconds(100));
        if (!idle_.empty()) {
            // Takes the worker that became idle last, so the others gather idle time at the front,
            // where trim() begins.
            auto worker = std::move(idle_.back());
            idle_.pop_back();
            return worker;
        }
    }
    size_t busy;
    {
        std::lock_guard lock(busyMutex_);
        busy = busy_.size();
    }
    uint32_t max;
    {
        std::lock_guard lock(configMutex_);
        max = max_;
    }
    // Busy workers alone are counted, because the idle list was just seen empty.
    if (busy >= max) return nullptr;
    auto worker = std::make_shared<PoolWorker>(*this);
    return worker->start() ? worker : nullptr;
}

void ThreadPool::run() {
    while (PoolTask* task = takeTask()) {
        for (;;) {
            // The task has left the queue, so shutDown() cannot release it there; that falls to
            // this loop.
            if (shutDown_) {
                task->release();
                return;
            }
            if (auto worker = takeWorker()) {
                {
                    // Listed before hand(), because a quick task may reach workerDone() at once,
                    // and that looks for the worker in busy_.
                    std::lock_guard lock(busyMutex_);
                    busy_.push_back(worker);
                }
                worker->hand(task);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

void ThreadPool::workerDone(PoolWorker* worker) {
    std::shared_ptr<PoolWorker> self;
    {
        std::lock_guard lock(busyMutex_);
        auto it = std::find_if(busy_.begin(), busy_.end(), [&](const auto& w) { return w.get() == worker; });
        if (it == busy_.end()) return;  // shut-down took it
        self = std::move(*it);
        busy_.erase(it);
    }
    {
        std::lock_guard lock(idleMutex_);
        idle_.push_back(std::move(self));
    }
    idleChanged_.notify_all();
}

void ThreadPool::trim() {
    uint32_t min;
    {
        std::lock_guard lock(configMutex_);
        min = min_;
    }
    size_t busy;
    {
        std::lock_guard lock(busyMutex_);
        busy = busy_.size();
    }
    std::list<std::shared_ptr<PoolWorker>> removed;
    {
        std::lock_guard lock(idleMutex_);
        // Five idle workers, none busy and a minimum of 2 give an excess of 3, the most this pass
        // removes.
        int64_t excess = static_cast<int64_t>(busy + idle_.size()) - static_cast<int64_t>(min);
        for (auto it = idle_.begin(); it != idle_.end() && excess > 0;) {
            if ((*it)->idleLongerThan(timing_.idleLimitSeconds)) {
                removed.push_back(std::move(*it));
                it = idle_.erase(it);
                --excess;
            } else {
                ++it;
            }
        }
    }
    for (auto& worker : removed) worker->stop();
}

// The two lists are read in turn, so the sum is a snapshot and may miss a worker on its way
// between them.
size_t ThreadPool::workerCount() {
    size_t n;
    {
        std::lock_guard lock(busyMutex_);
        n = busy_.size();
    }
    std::lock_guard lock(idleMutex_);
    return n + idle_.size();
}

size_t ThreadPool::busyCount() {
    std::lock_guard lock(busyMutex_);
    return busy_.size();
}

}  // namespace camsdk
