#pragma once
// The back pointer from a socket's listener thread to the socket. The listener
// object deletes itself some time after it stops, and the socket may be gone by
// then, so neither holds the other: both hold this link. The socket detaches
// in its Close; from then on the listener never touches it again.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "common/net/socket_util.h"

namespace common::net {

// The owner's side of the link, which does not need to know the owner's type.
class ListenerLinkControl {
public:
    // Runs body with no pass in flight (to replace what a pass uses).
    template <class Body>
    void hold(Body&& body) {
        std::lock_guard lock(mutex_);
        body();
    }

    // With the descriptor still open: after the return no pass is in flight and
    // none will start. wakeUp (shutting the socket down) ends a wait in
    // progress; the descriptor must stay open until that wait is over, or the
    // poll would keep the socket (and its port) alive past Close.
    template <class WakeUp>
    void detach(WakeUp&& wakeUp) {
        std::unique_lock lock(mutex_);
        attached_ = false;
        wakeUp();
        idle_.wait_for(lock, std::chrono::seconds(1), [this] { return !waiting_; });
    }

protected:
    std::recursive_mutex mutex_;  // guards attached_ and waiting_
    std::condition_variable_any idle_;
    bool attached_ = true;
    bool waiting_ = false;
};

template <class Owner>
class ListenerLink : public ListenerLinkControl {
public:
    explicit ListenerLink(Owner* owner) : owner_(owner) {}

    // Listener side: runs pass(owner) while attached and holds the link
    // meanwhile, so that a detach waits for the pass in flight. Recursive: a
    // handler inside a pass may close its own socket. False once detached.
    template <class Pass>
    bool visit(Pass&& pass) {
        std::lock_guard lock(mutex_);
        if (!attached_) return false;
        pass(*owner_);
        return true;
    }

    // Listener side: waits up to timeoutMs for the owner's descriptor to become
    // readable. The wait holds no lock, so sends and Close need not wait out
    // the time-out; nullopt once detached.
    std::optional<Readiness> waitReadable(int timeoutMs) {
        int fd;
        {
            std::lock_guard lock(mutex_);
            if (!attached_) return std::nullopt;
            fd = owner_->listenDescriptor();
            waiting_ = true;
        }
        const Readiness r = common::net::waitReadable(fd, timeoutMs);
        std::lock_guard lock(mutex_);
        waiting_ = false;
        idle_.notify_all();
        return r;
    }

private:
    Owner* const owner_;  // valid while attached_
};

}  // namespace common::net
