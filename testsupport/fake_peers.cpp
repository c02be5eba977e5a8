/*
 * Poses as a peer process by claiming a window caption, a mutex if the role has one, and a
 * loopback UDP port, then recording and answering datagrams on a reader thread. The constructor
 * claims the names first, then binds, and starts the thread only once the port is held. That
 * thread and the test's calls share the script and the received lists under one lock. Shutting
 * down stops and joins the thread before the descriptor is closed.
 */
#include "testsupport/fake_peers.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "common/config/host_names.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"

namespace testsupport {

const FakePeerRole& fakeHostRole() {
    static const FakePeerRole role{kHostWindowCaption, kHostMutexName, 36963};
    return role;
}
const FakePeerRole& fakeSubControllerRole() {
    static const FakePeerRole role{kSubControllerWindowCaption, nullptr, 12321};
    return role;
}
const FakePeerRole& fakeControlServerRole() {
    static const FakePeerRole role{kControlServerWindowCaption, nullptr, 12421};
    return role;
}

struct FakePeer::State {
    platform::MessageReceiver window{"fake-peer"};  // takes the window's messages; none is looked at
    // Declared after window, so it is destroyed first: the claim was given a pointer to that
    // receiver.
    std::optional<platform::WindowPresence> presence;
    std::optional<platform::NamedMutex> mutex;
    int fd = -1;
    bool wanted = true;  // every name and the port were claimed

    mutable std::mutex guard;  // guards script and received
    Script script;
    std::vector<Bytes> received;
    // Grows with received under the same lock, so entry i of both belongs to one datagram.
    std::vector<uint16_t> fromPorts;

    std::atomic<bool> stop{false};
    std::thread reader;

    void read();
    // A second call finds no thread to join and fd at -1, so the destructor may follow vanish. The
    // join must come first, since the reader uses fd without a lock.
    void closePort() {
        stop = true;
        if (reader.joinable()) reader.join();
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

void FakePeer::State::read() {
    // Larger than any IPv4 UDP payload (65507 bytes), so no datagram is cut short.
    Bytes buffer(70000);
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        // On a quiet socket the 20 ms limit is what lets the loop notice stop, so closePort waits
        // about that long at most.
        if (::poll(&p, 1, 20) <= 0) continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) continue;
        const Bytes datagram(buffer.begin(), buffer.begin() + got);
        Script answer;
        {
            std::lock_guard lock(guard);
            received.push_back(datagram);
            fromPorts.push_back(ntohs(from.sin_port));
            // Copied so that the script runs without the lock: it may call received or answerWith
            // on this peer without a deadlock.
            answer = script;
        }
        if (!answer) continue;
        for (const Bytes& reply : answer(datagram))
            ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }
}

FakePeer::FakePeer(const FakePeerRole& role) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.presence = platform::WindowPresence::claim(role.window, &s.window);
    if (role.mutex) s.mutex = platform::NamedMutex::claim(role.mutex);
    s.wanted = s.presence && (!role.mutex || s.mutex);
    s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in at = loopbackAddress(role.port);
    if (s.fd < 0 || ::bind(s.fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        // No reader starts in this case, and closePort still closes a socket that was opened but
        // not bound.
        s.wanted = false;
        return;
    }
    // As the control server sizes its own (the kernel holds it to twice its
    // limit): a burst of fragments, a desktop-window list with every
    // thumbnail, fits while the reader catches up.
    const int receiveBuffer = 0x1000000;
    ::setsockopt(s.fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    s.reader = std::thread([&s] { s.read(); });
}

bool FakePeer::sendTo(uint16_t port, const Bytes& datagram) const {
    if (state_->fd < 0) return false;
    const sockaddr_in to = loopbackAddress(port);
    return ::sendto(state_->fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) == ssize_t(datagram.size());
}

FakePeer::~FakePeer() { state_->closePort(); }

bool FakePeer::ok() const { return state_->wanted; }

void FakePeer::answerWith(Script script) {
    std::lock_guard lock(state_->guard);
    state_->script = std::move(script);
}

std::vector<FakePeer::Bytes> FakePeer::received() const {
    std::lock_guard lock(state_->guard);
    return state_->received;
}

std::vector<uint16_t> FakePeer::receivedFromPorts() const {
    std::lock_guard lock(state_->guard);
    return state_->fromPorts;
}

bool FakePeer::waitForDatagrams(size_t count, std::chrono::milliseconds timeout) const {
    return waitFor([&] { return received().size() >= count; }, timeout);
}

void FakePeer::vanishWindow() { state_->presence.reset(); }
void FakePeer::vanishMutex() { state_->mutex.reset(); }

// What was received stays readable afterwards.
void FakePeer::vanish() {
    vanishWindow();
    vanishMutex();
    state_->closePort();
}

}  // namespace testsupport
