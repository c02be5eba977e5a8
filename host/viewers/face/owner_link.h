#pragma once
// The back pointer from a worker thread of the viewers (case cycler, cycle
// teams) to its owner. The thread object deletes itself some time after it
// stops, so neither holds the other: both hold this link. The owner's
// destructor calls stop, which waits for a visit in flight and ends every
// wait; from then on the thread never reaches the owner again.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace viewers {

template <class Owner>
class OwnerLink {
public:
    explicit OwnerLink(Owner* owner) : owner_(owner) {}

    // Thread side: runs visit(owner) unless stopped; false once stopped.
    template <class Visit>
    bool visit(Visit&& v) {
        std::lock_guard use(useMutex_);
        if (stopped()) return false;
        v(*owner_);
        return true;
    }
    // Thread side: waits, holding nothing of the owner; false once stopped.
    bool sleepFor(std::chrono::milliseconds d) {
        std::unique_lock lock(mutex_);
        stop_.wait_for(lock, d, [this] { return stopped_; });
        return !stopped_;
    }
    bool stopped() const {
        std::lock_guard lock(mutex_);
        return stopped_;
    }
    // Owner side, in its destructor.
    void stop() {
        std::lock_guard use(useMutex_);
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_.notify_all();
    }

private:
    Owner* const owner_;           // valid until stop
    std::recursive_mutex useMutex_;  // held for a visit
    mutable std::mutex mutex_;     // guards stopped_
    std::condition_variable stop_;
    bool stopped_ = false;
};

}  // namespace viewers
