#pragma once
// The SDK's locks: a plain lock, a condition, and a read/write lock whose
// writer may take it again.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace camsdk {

class Lock {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    std::mutex& native() { return mutex_; }

private:
    std::mutex mutex_;
};

using LockGuard = std::lock_guard<Lock>;

// Waits release the held lock; Broadcast wakes every waiter.
class Condition {
public:
    // false on time-out.
    bool wait(std::unique_lock<std::mutex>& held, std::chrono::milliseconds timeout) {
        return cv_.wait_for(held, timeout) == std::cv_status::no_timeout;
    }
    void signal() { cv_.notify_one(); }
    void broadcast() { cv_.notify_all(); }

private:
    std::condition_variable cv_;
};

class RWLock {
public:
    // false (and an error-log line) when this thread holds the write lock:
    // a read inside a write would wait for itself.
    bool readLock();
    void readUnlock();
    void writeLock();
    // false when this thread holds no write lock.
    bool writeUnlock();
    bool heldForWriteByThisThread();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;  // > 0: readers; -1: a writer
    std::thread::id writer_;
    int recursion_ = 0;
};

// Takes the read lock unless this thread already holds the write lock.
class ReadGuard {
public:
    explicit ReadGuard(RWLock& lock) : lock_(lock), taken_(!lock.heldForWriteByThisThread() && lock.readLock()) {}
    ~ReadGuard() {
        if (taken_) lock_.readUnlock();
    }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

private:
    RWLock& lock_;
    bool taken_;
};

class WriteGuard {
public:
    explicit WriteGuard(RWLock& lock) : lock_(lock) { lock_.writeLock(); }
    ~WriteGuard() { lock_.writeUnlock(); }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

private:
    RWLock& lock_;
};

}  // namespace camsdk
