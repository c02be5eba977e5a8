#pragma once
// The worker threads of one owner (the depot's search and transfers, the
// directory tree's senders). Workers belong to the system's thread base, which
// deletes them itself, so the owner cannot join them: instead it stops them
// here and waits until they have left. A worker that uses an accepted
// connection names it on joining and holds it for its transfer until it
// leaves (TConnector_TCP::HoldForTransfer); stopping closes it, since a send
// could otherwise wait out its whole time-out.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/base/tthread.h"

class TConnector_TCP;

class WorkerRoster {
public:
    // Called by whoever starts the worker, before it runs; false once stopping.
    bool join(TConnector_TCP* connection = nullptr);
    // The worker's last act (or its starter's, when the thread never started).
    void leave(TConnector_TCP* connection = nullptr);

    bool stopping() const;
    // Sleeps up to the time given; false when a stop was asked meanwhile.
    bool pause(std::chrono::milliseconds time);
    // Asks every worker to stop, closes their connections and waits up to the
    // time-out for all of them to leave; false when some did not.
    bool stopAll(std::chrono::milliseconds timeout);
    size_t count() const;

private:
    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable changed_;
    bool stopping_ = false;
    size_t workers_ = 0;
    std::vector<TConnector_TCP*> connections_;
};

// Starts a worker of the system's thread base whose constructor takes the
// roster first and reports through its last argument whether its thread
// started. False when the roster is stopping or the platform refused.
template <class Worker, class... Args>
bool startWorker(const std::shared_ptr<WorkerRoster>& roster, TConnector_TCP* connection, Args&&... args) {
    if (!roster->join(connection)) return false;
    bool started = false;
    auto* worker = new Worker(roster, std::forward<Args>(args)..., started);
    if (started) return true;
    roster->leave(connection);
    TThread::DiscardUnstarted(worker);
    return false;
}
