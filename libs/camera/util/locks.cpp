/*
 * Implements a read/write lock on one mutex and one condition variable. count_ is the number of
 * readers, 0 when free, or -1 for a writer, whose thread and depth are in writer_ and recursion_.
 */
#include "libs/camera/util/locks.h"

#include "libs/camera/util/logger.h"

namespace camsdk {

bool RWLock::heldForWriteByThisThread() {
    std::lock_guard lock(mutex_);
    return count_ == -1 && writer_ == std::this_thread::get_id();
}

bool RWLock::readLock() {
    std::unique_lock lock(mutex_);
    if (count_ == -1 && writer_ == std::this_thread::get_id()) {
        lock.unlock();
        CAM_ERR("同一线程同时使用读写锁，请更改代码逻辑或采用其它锁");
        return false;
    }
    changed_.wait(lock, [&] { return count_ >= 0; });
    ++count_;
    return true;
}

void RWLock::readUnlock() {
    std::lock_guard lock(mutex_);
    if (!CAM_CHECK(count_ > 0)) return;
    --count_;
    // A writer waits for the count to reach 0; readers never wait on readers.
    if (count_ == 0) changed_.notify_all();
}

// The caller must not hold a read lock: the wait needs count_ to reach 0, which its own read would
// prevent.
void RWLock::writeLock() {
    std::unique_lock lock(mutex_);
    const auto self = std::this_thread::get_id();
    if (count_ == -1 && writer_ == self) {
        ++recursion_;
        return;
    }
    changed_.wait(lock, [&] { return count_ == 0; });
    count_ = -1;
    writer_ = self;
    recursion_ = 1;
}

bool RWLock::writeUnlock() {
    std::lock_guard lock(mutex_);
    if (!CAM_CHECK(count_ == -1 && writer_ == std::this_thread::get_id())) return false;
    // After two writeLock() calls the first unlock takes recursion_ from 2 to 1 and keeps the
    // lock.
    if (--recursion_ > 0) return true;
    count_ = 0;
    writer_ = {};
    changed_.notify_all();
    return true;
}

}  // namespace camsdk
