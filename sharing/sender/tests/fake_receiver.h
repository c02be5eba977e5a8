#pragma once
// A share receiver for the sender's tests, on 127.0.0.1 (or another local
// address): it takes the control connection, answers the login as its mode
// says (at once, late, with a wrong SubType, never, or by closing), then
// records what the sender sends; on its data port it answers the 2403 with
// 2405, 2406 or nothing and reads the frames. It fails the way the real one
// does: a dropped connection is a plain close, a refusal a missing listener.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/media/encoded_frame_head.h"
#include "sharing/protocol/share_protocol.h"

namespace sender::test {

using Bytes = std::vector<uint8_t>;

class FakeReceiver {
public:
    enum class Login { Accept, WrongSubType, Silence, CloseMidLogin };
    enum class Data { Accept, Refuse, Silence };

    explicit FakeReceiver(uint64_t id, const char* address = "127.0.0.1");
    ~FakeReceiver();
    FakeReceiver(const FakeReceiver&) = delete;
    FakeReceiver& operator=(const FakeReceiver&) = delete;

    bool ok() const;
    uint64_t id() const;
    uint16_t controlPort() const;
    uint16_t dataPort() const;
    // As its announcement would carry it.
    sharing::RQDMXInfo info() const;

    void setLogin(Login mode, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void setData(Data mode);

    // Ticks (ms) of each login request, of each close of the control
    // connection by the sender, of each heartbeat.
    std::vector<uint64_t> loginTicks() const;
    std::vector<uint64_t> closeTicks() const;
    std::vector<uint64_t> heartTicks() const;
    std::vector<sharing::RMessage_SharerLogin> logins() const;
    // Everything on the control connection after the login but the heartbeats.
    std::vector<Bytes> controlMessages() const;
    // The first message of every data connection (empty when none came).
    std::vector<Bytes> dataOpenings() const;
    size_t dataConnections() const;
    size_t dataCloses() const;
    struct Frame {
        csrv::REncodedFrameHead head;
        Bytes payload;
    };
    std::vector<Frame> frames() const;

    // On the live control connection; false without one.
    bool sendControl(const Bytes& message);
    // A 2400 asking for the picture at level into viewer.
    bool askForShare(uint64_t viewer, int8_t level, uint64_t context = 0x5151);
    // The share-control messages of that SubType seen so far.
    std::vector<sharing::RMessage_CastDesktop> castMessages(uint16_t subType) const;
    // Stops (true) or resumes reading the control connection, as a receiver
    // too busy to read: the sender's sends then fill the connection.
    void holdControl(bool hold);
    // Drops the control connection as a receiver that ended does.
    void dropControl();
    // Stops (false) or resumes taking connections.
    void listen(bool on);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sender::test
