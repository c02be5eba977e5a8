/*
 * Starts and joins one thread per Thread object, and builds on it a Timer for periodic tasks.
 * addTask() starts the timer thread on first use; run() goes through the list, runs what is due,
 * drops what is cancelled and sleeps until the next due time or a wake-up. stop() joins that
 * thread before it releases the remaining tasks.
 */
#include "libs/camera/util/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

#include "libs/camera/util/logger.h"
#include "libs/camera/util/timestamp.h"

namespace camsdk {

Thread::~Thread() { join(); }

bool Thread::start() {
    if (thread_.joinable()) return true;
    try {
        thread_ = std::thread([this] {
            threadId_ = static_cast<uint32_t>(::syscall(SYS_gettid));
            // Logged here: only the new thread knows its id.
            CAM_INFO("CThread() Create ThreadID[%d]", static_cast<int>(threadId_.load()));
            run();
        });
    } catch (const std::exception&) {
        CAM_ERR("_beginthreadex() Error!");
        return false;
    }
    return true;
}

void Thread::join() {
    // A thread cannot join itself, so a call from within run() returns without waiting.
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    CAM_INFO("CThread() Join ThreadID[%d]", static_cast<int>(threadId_.load()));
    thread_.join();
}

Timer::~Timer() { stop(); }

void Timer::addTask(TimerTask* task) {
    if (!task) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            task->release();
            return;
        }
        task->lastRunMs_ = tickCountMs();
        tasks_.push_back(task);
    }
    wake_.notify_all();
    start();
}

void Timer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    join();
    std::lock_guard lock(mutex_);
    for (TimerTask* task : tasks_) task->release();
    tasks_.clear();
}

void Timer::run() {
    // mutex_ stays held while tasks run and are released, so neither may call addTask() or stop()
    // on this timer. cancel() is possible there, as it only sets an atomic flag.
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        uint64_t nextMs = 0x0FFFFFFF;
        for (auto it = tasks_.begin(); it != tasks_.end();) {
            TimerTask* task = *it;
            if (task->cancelled_) {
                task->release();
                it = tasks_.erase(it);
                continue;
            }
            const uint64_t now = tickCountMs();
            const uint64_t since = now - task->lastRunMs_;
            // With a period of 20 and 12 ms gone, 8 remain, which is under 10, so the task runs
            // now. With 5 gone, 15 remain and bound the wait.
            uint64_t remaining = since >= task->periodMs_ ? 0 : task->periodMs_ - since;
            if (remaining < 10) {
                try {
                    task->run();
                } catch (...) {
                    CAM_ERR("CTimer::Run() exception ThreadID[%d]", static_cast<int>(threadId()));
                }
                // Set after the run, even a failed one, so a slow task is not run again to catch
                // up.
                task->lastRunMs_ = tickCountMs();
                remaining = task->periodMs_;
            }
            nextMs = std::min(nextMs, remaining);
            ++it;
        }
        wake_.wait_for(lock, std::chrono::milliseconds(nextMs));
    }
}

}  // namespace camsdk
