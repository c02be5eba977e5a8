#include "host/core/start/worker_roster.h"

#include <algorithm>

#include "common/net/tcp_connector.h"

bool WorkerRoster::join(TConnector_TCP* connection) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    ++workers_;
    if (connection) {
        connections_.push_back(connection);
        connection->HoldForTransfer();
    }
    return true;
}

void WorkerRoster::leave(TConnector_TCP* connection) {
    std::lock_guard lock(mutex_);
    if (connection) {
        connection->ReleaseTransfer();
        const auto at = std::find(connections_.begin(), connections_.end(), connection);
        if (at != connections_.end()) connections_.erase(at);
    }
    if (workers_ > 0) --workers_;
    changed_.notify_all();
}

bool WorkerRoster::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

bool WorkerRoster::pause(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, time, [this] { return stopping_; });
}

bool WorkerRoster::stopAll(std::chrono::milliseconds timeout) {
    std::vector<TConnector_TCP*> connections;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        connections = connections_;
        changed_.notify_all();
    }
    // Outside the lock: Close reports the disconnect, whose handlers may call back.
    for (auto* connection : connections) connection->Close(true);
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return workers_ == 0; });
}

size_t WorkerRoster::count() const {
    std::lock_guard lock(mutex_);
    return workers_;
}
