#pragma once
// The SDK's thread base and timer thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

namespace camsdk {

// Runs Run() on a thread of its own from Start(). A class that derives from
// it calls join() in its own destructor, before its members go; the base's
// destructor joins too, for what is left.
class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool start();
    void join();
    bool running() const { return thread_.joinable(); }
    uint32_t threadId() const { return threadId_; }

protected:
    virtual void run() = 0;

private:
    std::thread thread_;
    std::atomic<uint32_t> threadId_{0xFFFF};
};

class Timer;

// A periodic task: due when less than 10 ms of its period remain.
class TimerTask {
public:
    explicit TimerTask(uint32_t periodMs) : periodMs_(periodMs) {}
    virtual ~TimerTask() = default;
    virtual void run() = 0;
    // Called once the timer lets the task go; the default deletes it.
    virtual void release() { delete this; }
    // The timer drops the task at its next pass.
    void cancel() { cancelled_ = true; }

private:
    friend class Timer;
    std::atomic<bool> cancelled_{false};
    uint32_t periodMs_;
    uint64_t lastRunMs_ = 0;
};

class Timer : public Thread {
public:
    Timer() = default;
    ~Timer() override;
    // The timer owns task until it releases it.
    void addTask(TimerTask* task);
    // Ends the thread and releases every task.
    void stop();

private:
    void run() override;

    std::mutex mutex_;  // guards tasks_ and stopping_
    std::condition_variable wake_;
    std::list<TimerTask*> tasks_;
    bool stopping_ = false;
};

}  // namespace camsdk
