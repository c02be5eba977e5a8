#include "common/net/tcp_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "common/base/tthread.h"
#include "platform/clock.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"
#include "testsupport/row_name.h"

using namespace std::chrono_literals;
using testsupport::PlainStream;
using testsupport::waitFor;

namespace {

// Counts handler calls per connection and notices two of them at once.
struct PeerState {
    std::atomic<int> inHandler{0};
};

class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        liveThreads_ = TThread::LiveCount();
        server->SetPort_u16p(port);
        server->setSweepPeriod(200ms);
        server->OnConnect = [this](TConnector_TCP& c) { remember(c); };
        server->OnDisconnect = [this](TConnector_TCP& c) { ++disconnects; };
    }

    void TearDown() override {
        server.reset();
        // The threads delete themselves shortly after leaving their loops.
        EXPECT_TRUE(waitFor([&] { return TThread::LiveCount() <= liveThreads_; }, 3s));
    }

    void remember(TConnector_TCP& c) {
        std::lock_guard lock(mutex_);
        states_.push_back(std::make_unique<PeerState>());
        c.Data_pc = states_.back().get();
        accepted_.push_back(&c);
    }

    TConnector_TCP* accepted(size_t index) {
        if (!waitFor([&] { return acceptedCount() > index; }, 3s)) return nullptr;
        std::lock_guard lock(mutex_);
        return accepted_[index];
    }

    size_t acceptedCount() {
        std::lock_guard lock(mutex_);
        return accepted_.size();
    }

    // An echo that marks overlapping calls for one connector.
    void echoWithOverlapCheck(TConnector_TCP& c) {
        auto* state = static_cast<PeerState*>(c.Data_pc);
        if (state->inHandler.fetch_add(1) != 0) overlap = true;
        std::vector<uint8_t> bytes(std::max(1, c.ReceiveLength_NOCS()));
        const int got = c.ReceiveBuf(bytes.data(), static_cast<int>(bytes.size()));
        if (got > 0) c.SendBuf_AppointSize(bytes.data(), got, 2000);
        platform::Sleep(1);  // widens the window in which a second thread could enter
        state->inHandler.fetch_sub(1);
    }

    uint16_t port = testsupport::freeTcpPort();
    std::unique_ptr<TServerSocket_TCP> server = std::make_unique<TServerSocket_TCP>();
    std::atomic<int> disconnects{0};
    std::atomic<bool> overlap{false};

private:
    int liveThreads_ = 0;
    std::mutex mutex_;  // guards states_ and accepted_
    std::vector<std::unique_ptr<PeerState>> states_;
    std::vector<TConnector_TCP*> accepted_;
};

struct Crowd {
    const char* name;
    int peers;
    int eventThreads;
    int rounds;
};

std::ostream& operator<<(std::ostream& out, const Crowd& c) { return out << c.name; }

class Echo : public TcpServerTest, public ::testing::WithParamInterface<Crowd> {};

TEST_P(Echo, AnswersEveryPeerWithoutOverlappingHandlers) {
    const Crowd crowd = GetParam();
    server->OnRead = [this](TConnector_TCP& c) { echoWithOverlapCheck(c); };
    server->OnDisconnect = [this](TConnector_TCP& c) {
        auto* state = static_cast<PeerState*>(c.Data_pc);
        if (state->inHandler.fetch_add(1) != 0) overlap = true;
        ++disconnects;
        state->inHandler.fetch_sub(1);
    };
    ASSERT_TRUE(server->Open(crowd.eventThreads));
    std::vector<PlainStream> peers;
    for (int i = 0; i < crowd.peers; ++i) {
        peers.push_back(PlainStream::connectTo(port));
        ASSERT_TRUE(peers.back());
    }
    ASSERT_TRUE(waitFor([&] { return acceptedCount() == size_t(crowd.peers); }, 10s));

    for (int round = 0; round < crowd.rounds; ++round) {
        for (int i = 0; i < crowd.peers; ++i)
            ASSERT_TRUE(peers[i].sendAll(testsupport::patternBytes(16, i * crowd.rounds + round)));
        for (int i = 0; i < crowd.peers; ++i) {
            const auto echo = peers[i].readExactly(16, 20s);
            ASSERT_TRUE(echo) << "peer " << i << " round " << round;
            EXPECT_EQ(*echo, testsupport::patternBytes(16, i * crowd.rounds + round));
        }
    }
    for (auto& peer : peers) peer.close();
    EXPECT_TRUE(waitFor([&] { return disconnects == crowd.peers; }, 20s));
    EXPECT_FALSE(overlap);
}

// Many threads over few peers is where two threads would meet one connector.
INSTANTIATE_TEST_SUITE_P(Crowds, Echo,
                         ::testing::Values(Crowd{"two_hundred_peers", 200, 4, 3},
                                           Crowd{"more_threads_than_peers", 3, 8, 40}),
                         testsupport::RowName());

TEST_F(TcpServerTest, SilentPeerClosedAtSweepUnlessHeartCancelled) {
    server->OnConnect = [this](TConnector_TCP& c) {
        c.ResetTimeOut(1);
        if (acceptedCount() == 1) c.CancelHeart();
        remember(c);
    };
    ASSERT_TRUE(server->Open(1));
    auto silent = PlainStream::connectTo(port);
    ASSERT_TRUE(silent);
    ASSERT_TRUE(accepted(0));
    auto cancelled = PlainStream::connectTo(port);
    ASSERT_TRUE(cancelled);
    TConnector_TCP* kept = accepted(1);
    ASSERT_TRUE(kept);

    EXPECT_TRUE(silent.seesEndOfStream(5s));
    EXPECT_TRUE(waitFor([&] { return disconnects == 1; }, 1s));  // reported just after the socket closes
    // Many further sweeps past its time-out leave the other one open.
    EXPECT_FALSE(waitFor([&] { return disconnects > 1; }, 2500ms));
    EXPECT_TRUE(kept->Active_b8p());
}

enum class Closer { Peer, Owner, OwnerInHandler, Sweep, Server };
enum class Serving { Shared, Dedicated };
struct CloseCase {
    Closer closer;
    Serving serving;
};

const char* closerName(Closer closer) {
    constexpr const char* kNames[] = {"peer", "owner", "owner_in_handler", "sweep", "server"};
    return kNames[static_cast<int>(closer)];
}

std::ostream& operator<<(std::ostream& out, const CloseCase& c) {
    return out << closerName(c.closer) << (c.serving == Serving::Shared ? "_shared" : "_dedicated");
}

class DisconnectReport : public TcpServerTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DisconnectReport, ComesExactlyOncePerConnection) {
    const auto [closer, serving] = GetParam();
    std::atomic<int> ownReports{0};
    server->OnConnect = [&](TConnector_TCP& c) {
        if (closer == Closer::Sweep)
            c.ResetTimeOut(1);
        else
            c.CancelHeart();
        c.OnDisconnect = [&](TConnector_TCP&) { ++ownReports; };
        if (closer == Closer::OwnerInHandler) c.OnRead = [](TConnector_TCP& self) { self.Close(); };
        if (serving == Serving::Dedicated) {
            EXPECT_TRUE(c.ActiveMonopolizeThread(tpNormal));
        }
        remember(c);  // last: the test closes as soon as it sees the connector
    };
    ASSERT_TRUE(server->Open(2));
    auto peer = PlainStream::connectTo(port);
    ASSERT_TRUE(peer);
    TConnector_TCP* connector = accepted(0);
    ASSERT_TRUE(connector);

    switch (closer) {
        case Closer::Peer: peer.close(); break;
        case Closer::Owner: connector->Close(); break;
        case Closer::OwnerInHandler: ASSERT_TRUE(peer.sendAll({1, 2, 3})); break;
        case Closer::Sweep: break;
        case Closer::Server: server->Close(); break;
    }
    EXPECT_TRUE(waitFor([&] { return disconnects == 1; }, 5s));
    server.reset();  // every thread has left: no report can still be on its way
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(ownReports, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Closers, DisconnectReport,
    ::testing::Values(CloseCase{Closer::Peer, Serving::Shared}, CloseCase{Closer::Peer, Serving::Dedicated},
                      CloseCase{Closer::Owner, Serving::Shared}, CloseCase{Closer::Owner, Serving::Dedicated},
                      CloseCase{Closer::OwnerInHandler, Serving::Shared},
                      CloseCase{Closer::OwnerInHandler, Serving::Dedicated},
                      CloseCase{Closer::Sweep, Serving::Shared}, CloseCase{Closer::Sweep, Serving::Dedicated},
                      CloseCase{Closer::Server, Serving::Shared}, CloseCase{Closer::Server, Serving::Dedicated}),
    [](const auto& info) { return ::testing::PrintToString(info.param); });

struct SendClose {
    size_t bytes;
    bool shutDown;
};

std::ostream& operator<<(std::ostream& out, const SendClose& c) {
    return out << c.bytes << (c.shutDown ? "_bytes_shutdown" : "_bytes");
}

class SendThenClose : public TcpServerTest, public ::testing::WithParamInterface<SendClose> {};

TEST_P(SendThenClose, DeliversEveryByteThenEndOfStream) {
    const auto [bytes, shutDown] = GetParam();
    ASSERT_TRUE(server->Open(1));
    auto peer = PlainStream::connectTo(port);
    ASSERT_TRUE(peer);
    TConnector_TCP* connector = accepted(0);
    ASSERT_TRUE(connector);

    std::optional<std::vector<uint8_t>> received;
    std::thread reader([&] { received = peer.readToEnd(20s); });
    const auto sent = testsupport::patternBytes(bytes, 7);
    EXPECT_TRUE(connector->SendBuf_AppointSize(sent.data(), static_cast<int>(sent.size()), 10000));
    connector->Close(shutDown);
    reader.join();
    ASSERT_TRUE(received) << "no end of stream";
    EXPECT_EQ(received->size(), sent.size());
    EXPECT_TRUE(*received == sent);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SendThenClose,
                         ::testing::Values(SendClose{1 << 20, true}, SendClose{1 << 20, false}, SendClose{10, true}),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

TEST_F(TcpServerTest, ClosedSlotIsReusedOnlyAfterTwoSweeps) {
    server->setSweepPeriod(1000ms);  // long enough to connect the second peer within one sweep
    ASSERT_TRUE(server->Open(1));
    auto first = PlainStream::connectTo(port);
    ASSERT_TRUE(first);
    TConnector_TCP* slot0 = accepted(0);
    ASSERT_TRUE(slot0);
    first.close();
    ASSERT_TRUE(waitFor([&] { return disconnects == 1; }, 3s));

    auto second = PlainStream::connectTo(port);
    ASSERT_TRUE(second);
    ASSERT_TRUE(accepted(1));
    EXPECT_NE(accepted(1), slot0);
    EXPECT_EQ(server->ConnectorCounts_n32p(), 2);

    EXPECT_TRUE(waitFor([&] { return slot0->CanIdle_b8p() && !slot0->Idle_b8p(); }, 3s)) << "no first sweep seen";
    EXPECT_TRUE(waitFor([&] { return slot0->Idle_b8p(); }, 3s));
    auto third = PlainStream::connectTo(port);
    ASSERT_TRUE(third);
    EXPECT_EQ(accepted(2), slot0);
    EXPECT_EQ(server->ConnectorCounts_n32p(), 2);
}

// A transfer that still streams on a slot whose peer has gone would write into
// the next peer's connection: the slot waits for the transfer's end.
TEST_F(TcpServerTest, SlotHeldByATransferIsNotReusedUntilReleased) {
    ASSERT_TRUE(server->Open(1));
    auto first = PlainStream::connectTo(port);
    ASSERT_TRUE(first);
    TConnector_TCP* held = accepted(0);
    ASSERT_TRUE(held);
    held->HoldForTransfer();
    first.close();
    ASSERT_TRUE(waitFor([&] { return disconnects == 1; }, 3s));

    // Each round's peer closes and its slot goes free, which takes two sweeps:
    // the held slot sees them too.
    TConnector_TCP* other = nullptr;
    for (int round = 0; round < 3; ++round) {
        auto peer = PlainStream::connectTo(port);
        ASSERT_TRUE(peer);
        TConnector_TCP* slot = accepted(size_t(1 + round));
        ASSERT_TRUE(slot);
        EXPECT_NE(slot, held) << "round " << round;
        if (round == 0) other = slot;
        EXPECT_EQ(slot, other) << "round " << round;
        peer.close();
        ASSERT_TRUE(waitFor([&] { return disconnects == 2 + round; }, 3s));
        ASSERT_TRUE(waitFor([&] { return slot->Idle_b8p(); }, 5s)) << "round " << round;
        EXPECT_FALSE(held->Idle_b8p()) << "round " << round;
        EXPECT_FALSE(held->CanIdle_b8p()) << "round " << round;
    }
    EXPECT_EQ(server->ConnectorCounts_n32p(), 2);

    held->ReleaseTransfer();
    EXPECT_TRUE(waitFor([&] { return held->CanIdle_b8p() && !held->Idle_b8p(); }, 3s)) << "no first sweep seen";
    EXPECT_TRUE(waitFor([&] { return held->Idle_b8p(); }, 3s));
    // The first free slot is the one that was held.
    auto next = PlainStream::connectTo(port);
    ASSERT_TRUE(next);
    EXPECT_EQ(accepted(4), held);
    EXPECT_EQ(server->ConnectorCounts_n32p(), 2);
}

TEST_F(TcpServerTest, StoredMessageIsReadableOnlyAfterTheClose) {
    static const char kWho[] = "console-7";
    std::atomic<int> readInReport{0};
    server->OnConnect = [&](TConnector_TCP& c) {
        remember(c);
        c.SetMsgInfo(kWho, sizeof kWho, 7);
    };
    server->OnDisconnect = [&](TConnector_TCP& c) {
        char who[sizeof kWho] = {};
        readInReport = c.GetMsgInfo(who, sizeof who);
        ++disconnects;
    };
    ASSERT_TRUE(server->Open(1));
    auto peer = PlainStream::connectTo(port);
    ASSERT_TRUE(peer);
    TConnector_TCP* connector = accepted(0);
    ASSERT_TRUE(connector);
    char who[sizeof kWho] = {};
    EXPECT_EQ(connector->GetMsgInfo(who, sizeof who), 0);
    EXPECT_FALSE(connector->MsgInfoIsNull());

    peer.close();
    ASSERT_TRUE(waitFor([&] { return disconnects == 1; }, 3s));
    EXPECT_EQ(readInReport, static_cast<int>(sizeof kWho));
    EXPECT_EQ(connector->GetMsgInfo(who, sizeof who), static_cast<int>(sizeof kWho));
    EXPECT_STREQ(who, kWho);
    EXPECT_EQ(connector->GetMsgInfo(who, sizeof who + 1), 0);  // more than is stored
    EXPECT_EQ(connector->MsgSubType_n32p(), kNoMsgSubType);
}

struct ExactRead {
    const char* name;
    int peerSends;
    int asked;
    bool nullBuffer;
    bool expected;
};

std::ostream& operator<<(std::ostream& out, const ExactRead& r) { return out << r.name; }

class ExactSizeReceive : public TcpServerTest, public ::testing::WithParamInterface<ExactRead> {};

TEST_P(ExactSizeReceive, ReadsExactlyOrFails) {
    const ExactRead row = GetParam();
    ASSERT_TRUE(server->Open(0));  // nobody else reads the connector
    auto peer = PlainStream::connectTo(port);
    ASSERT_TRUE(peer);
    TConnector_TCP* connector = accepted(0);
    ASSERT_TRUE(connector);
    const auto sent = testsupport::patternBytes(row.peerSends, 3);
    if (row.peerSends > 0) {
        ASSERT_TRUE(peer.sendAll(sent));
    }

    std::vector<uint8_t> buffer(std::max(row.asked, 1));
    // A call that must answer at once gets an hour's time-out: waiting it would
    // run into the case's own limit.
    const bool atOnce = row.asked <= 0 || row.nullBuffer;
    const uint32_t timeoutMs = atOnce ? 3'600'000 : 300;
    const bool ok = connector->Receive_AppointSizeData(row.nullBuffer ? nullptr : buffer.data(), row.asked, timeoutMs);
    EXPECT_EQ(ok, row.expected);
    if (ok) {
        EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + row.asked, buffer.begin()));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ExactSizeReceive,
                         ::testing::Values(ExactRead{"whole", 8, 8, false, true},
                                           ExactRead{"part_of_more", 16, 8, false, true},
                                           ExactRead{"short_times_out", 8, 16, false, false},
                                           ExactRead{"zero_size", 8, 0, false, false},
                                           ExactRead{"negative_size", 8, -4, false, false},
                                           ExactRead{"no_buffer", 8, 8, true, false}),
                         testsupport::RowName());

TEST_F(TcpServerTest, MonopolizeMakesOneThreadAndNoneForAClosedConnector) {
    std::mutex mutex;
    std::vector<uint8_t> seen;
    server->OnRead = [&](TConnector_TCP& c) {
        uint8_t chunk[256];
        const int got = c.ReceiveBuf(chunk, sizeof chunk);
        std::lock_guard lock(mutex);
        if (got > 0) seen.insert(seen.end(), chunk, chunk + got);
    };
    ASSERT_TRUE(server->Open(0));  // only a dedicated thread can deliver
    auto peer = PlainStream::connectTo(port);
    ASSERT_TRUE(peer);
    TConnector_TCP* connector = accepted(0);
    ASSERT_TRUE(connector);

    const int before = TThread::LiveCount();
    EXPECT_TRUE(connector->ActiveMonopolizeThread(tpNormal));
    EXPECT_TRUE(connector->ActiveMonopolizeThread(tpNormal));
    EXPECT_EQ(TThread::LiveCount(), before + 1);
    EXPECT_TRUE(connector->MonopolizeThread_b8p());

    const auto sent = testsupport::patternBytes(300, 9);
    ASSERT_TRUE(peer.sendAll(sent));
    EXPECT_TRUE(waitFor([&] { std::lock_guard lock(mutex); return seen.size() == sent.size(); }, 3s));
    EXPECT_TRUE(seen == sent);

    peer.close();
    ASSERT_TRUE(waitFor([&] { return disconnects == 1; }, 3s));
    EXPECT_TRUE(waitFor([&] { return TThread::LiveCount() <= before; }, 3s));
    EXPECT_FALSE(connector->ActiveMonopolizeThread(tpNormal));
    EXPECT_EQ(TThread::LiveCount(), before);
}

TEST_F(TcpServerTest, PortChangeIgnoredWhileActive) {
    ASSERT_TRUE(server->Open(1));
    server->SetPort_u16p(port + 1);
    EXPECT_EQ(server->Port_u16p(), port);
    auto peer = PlainStream::connectTo(port);
    EXPECT_TRUE(peer);
    server->Close();
    EXPECT_FALSE(server->Active_b8p());
    server->SetPort_u16p(port + 1);
    EXPECT_EQ(server->Port_u16p(), port + 1);
}

TEST_F(TcpServerTest, OpensClosesAndOpensAgain) {
    server->OnRead = [this](TConnector_TCP& c) { echoWithOverlapCheck(c); };
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(server->Open(2)) << "pass " << pass;
        EXPECT_TRUE(server->Active_b8p());
        EXPECT_TRUE(server->Open(2));  // already open
        auto peer = PlainStream::connectTo(port);
        ASSERT_TRUE(peer);
        ASSERT_TRUE(peer.sendAll({1, 2, 3, 4}));
        const auto echo = peer.readExactly(4, 3s);
        ASSERT_TRUE(echo);
        EXPECT_EQ(*echo, (std::vector<uint8_t>{1, 2, 3, 4}));
        server->Close();
        EXPECT_FALSE(server->Active_b8p());
        EXPECT_TRUE(peer.seesEndOfStream(3s));
    }
    EXPECT_EQ(disconnects, 3);
}

TEST_F(TcpServerTest, OpenFailsOnAPortInUse) {
    TServerSocket_TCP other;
    other.SetPort_u16p(port);
    ASSERT_TRUE(other.Open(1));
    EXPECT_FALSE(server->Open(1));
    EXPECT_FALSE(server->Active_b8p());
}

// Destroying a busy server returns only once no handler can run any more;
// the sanitizers watch the threads that delete themselves afterwards.
TEST_F(TcpServerTest, DestroyedWhileServingRunsNoHandlerAfterwards) {
    for (int pass = 0; pass < 15; ++pass) {
        std::atomic<int> calls{0};
        std::atomic<int> readsStarted{0};
        std::atomic<int> connects{0};
        auto busy = std::make_unique<TServerSocket_TCP>();
        const uint16_t busyPort = testsupport::freeTcpPort();
        busy->SetPort_u16p(busyPort);
        busy->setSweepPeriod(50ms);
        busy->OnConnect = [&](TConnector_TCP& c) {
            ++calls;
            if (pass % 2) c.ActiveMonopolizeThread(tpNormal);
            ++connects;
        };
        busy->OnRead = [&](TConnector_TCP& c) {
            ++readsStarted;
            uint8_t chunk[512];
            const int got = c.ReceiveBuf(chunk, sizeof chunk);
            if (got > 0) c.SendBuf(chunk, got);
            platform::Sleep(10);  // so that the destructor meets handlers in flight
            ++calls;
        };
        busy->OnDisconnect = [&](TConnector_TCP&) { ++calls; };
        ASSERT_TRUE(busy->Open(3));
        std::vector<PlainStream> peers;
        for (int i = 0; i < 4; ++i) {
            auto& peer = peers.emplace_back(PlainStream::connectTo(busyPort));
            ASSERT_TRUE(peer);
            peer.sendAll(testsupport::patternBytes(2000, pass));
        }
        // Peers still in the backlog would be reset when the listener goes.
        ASSERT_TRUE(waitFor([&] { return connects == 4 && readsStarted >= 2; }, 3s));
        busy.reset();
        const int afterDestroy = calls;
        for (auto& peer : peers) EXPECT_TRUE(peer.readToEnd(3s)) << "pass " << pass;
        EXPECT_EQ(calls, afterDestroy) << "pass " << pass;
    }
}

}  // namespace

namespace {

TEST_F(TcpServerTest, RefreshedListenerAcceptsAndKeepsServingOldPeers) {
    server->OnRead = [this](TConnector_TCP& c) { echoWithOverlapCheck(c); };
    ASSERT_TRUE(server->Open(2));
    auto old = PlainStream::connectTo(port);
    ASSERT_TRUE(old);
    ASSERT_TRUE(accepted(0));
    ASSERT_TRUE(server->RefreshListion());
    EXPECT_TRUE(server->Active_b8p());

    auto fresh = PlainStream::connectTo(port);
    ASSERT_TRUE(fresh);
    for (PlainStream* peer : {&old, &fresh}) {
        ASSERT_TRUE(peer->sendAll({5, 6, 7}));
        const auto echo = peer->readExactly(3, 3s);
        ASSERT_TRUE(echo);
        EXPECT_EQ(*echo, (std::vector<uint8_t>{5, 6, 7}));
    }
}

struct BufferReset {
    const char* name;
    uint32_t offset, size;  // unread bytes are offset..size of a 16-byte block
    uint32_t newSize;
    bool expected;
};

std::ostream& operator<<(std::ostream& out, const BufferReset& r) { return out << r.name; }

class RecBufReset : public TcpServerTest, public ::testing::WithParamInterface<BufferReset> {};

TEST_P(RecBufReset, KeepsUnreadBytesOrRefuses) {
    const BufferReset row = GetParam();
    ASSERT_TRUE(server->Open(0));
    auto peer = PlainStream::connectTo(port);
    ASSERT_TRUE(peer);
    TConnector_TCP* connector = accepted(0);
    ASSERT_TRUE(connector);
    ASSERT_TRUE(connector->ResetRecBuf(16));
    RSockRecBuffer* buffer = connector->RecBuf_prp();
    for (uint32_t i = 0; i < 16; ++i) buffer->Data_pu8[i] = static_cast<uint8_t>(i);
    buffer->Offset_u32 = row.offset;
    buffer->Size_u32 = row.size;

    EXPECT_EQ(connector->ResetRecBuf(row.newSize), row.expected);
    buffer = connector->RecBuf_prp();
    if (!row.expected) {
        EXPECT_EQ(buffer->PoolLen_u32, 16u);
        return;
    }
    EXPECT_EQ(buffer->PoolLen_u32, row.newSize);
    EXPECT_EQ(buffer->Offset_u32, 0u);
    ASSERT_EQ(buffer->Size_u32, row.size - row.offset);
    for (uint32_t i = 0; i < buffer->Size_u32; ++i) EXPECT_EQ(buffer->Data_pu8[i], row.offset + i);
}

INSTANTIATE_TEST_SUITE_P(Rows, RecBufReset,
                         ::testing::Values(BufferReset{"grows_keeping_unread", 4, 10, 64, true},
                                           BufferReset{"all_read_empties", 10, 10, 8, true},
                                           BufferReset{"shrinks_to_fit_unread", 2, 10, 8, true},
                                           BufferReset{"smaller_than_unread_refused", 0, 10, 8, false},
                                           BufferReset{"zero_refused", 0, 0, 0, false}),
                         testsupport::RowName());

}  // namespace
