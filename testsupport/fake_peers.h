#pragma once
// The players' peers on the wall PC, as tests need them: the host, the local
// sub-controller and the control server, each holding its window caption (the
// host also its mutex) and its UDP port on 127.0.0.1 as the real one does. A
// fake records every datagram, answers as its script says and can vanish the
// way a crashed peer does: names and port go at once. The ports and names are
// fixed, so a test using one first enters a network of its own
// (testsupport::enterPrivateNetwork).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct FakePeerRole {
    const char* window;
    const char* mutex;  // nullptr: the peer holds none
    uint16_t port;
};
const FakePeerRole& fakeHostRole();            // "KWX_QDMX", "KWX_Qalvorend", 36963
const FakePeerRole& fakeSubControllerRole();   // "KWX_QDMX_QFW", 12321
const FakePeerRole& fakeControlServerRole();   // "KWX_QDMX_BXOG", 12421

class FakePeer {
public:
    using Bytes = std::vector<uint8_t>;
    // What the peer sends back to the sender of one datagram (nothing: silence).
    using Script = std::function<std::vector<Bytes>(const Bytes& datagram)>;

    explicit FakePeer(const FakePeerRole& role);
    ~FakePeer();
    FakePeer(const FakePeer&) = delete;
    FakePeer& operator=(const FakePeer&) = delete;

    // Whether it holds every name and its port (false: another holder, or no private network).
    bool ok() const;
    void answerWith(Script script);

    // One datagram from the peer's own port to 127.0.0.1:port, as the real
    // peer starts an exchange (a control server's login); false when not sent whole.
    bool sendTo(uint16_t port, const Bytes& datagram) const;

    std::vector<Bytes> received() const;
    // The sender's port of each datagram received, in the same order.
    std::vector<uint16_t> receivedFromPorts() const;
    // Waits until count datagrams have come in all.
    bool waitForDatagrams(size_t count, std::chrono::milliseconds timeout) const;

    void vanishWindow();
    void vanishMutex();
    // Window, mutex and port at once.
    void vanish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testsupport
