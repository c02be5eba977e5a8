/*
 * Drives the TCP client against a plain listener on loopback: opening and refused addresses, read
 * and close events, sends and receives of an exact size, delayed destruction and the no-delay
 * option. A case usually builds its client with clientTo, opens it and takes the other end from
 * listener.accept, which then plays the server by hand. A client is opened without events, with
 * events served by shared threads, or with a thread of its own through Open_SigleThread. Handlers
 * run beside the test's thread, so what they touch is atomic or under a lock.
 */
#include "common/net/tcp_client.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "common/net/tcp_client_threads.h"
#include "platform/clock.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"
#include "testsupport/row_name.h"

using namespace std::chrono_literals;
using testsupport::PlainListener;
using testsupport::PlainStream;
using testsupport::waitFor;

namespace {

// Returns a client that has its address but is still closed. It lives on the heap so that it can
// be handed over to Free, the call the delay is meant for.
std::unique_ptr<TClientSocket_TCP> clientTo(uint16_t port, uint32_t freeDelayMs = kClientSocketFreeDelayMs) {
    auto s = std::make_unique<TClientSocket_TCP>(freeDelayMs);
    s->SetIP_s8p("127.0.0.1");
    s->SetPort_u16p(port);
    return s;
}

struct AddressCase {
    const char* name;
    const char* ip;
    const char* host;
};
class RefusedOpen : public ::testing::TestWithParam<AddressCase> {};

TEST_P(RefusedOpen, NeverTouchesTheNetwork) {
    TClientSocket_TCP s;
    s.SetIP_s8p(GetParam().ip);
    s.SetHost_s8p(GetParam().host);
    s.SetPort_u16p(80);
    // An hour's time-out: an open that waited for it would run into the case's own limit.
    EXPECT_FALSE(s.Open(false, 3'600'000));
    EXPECT_FALSE(s.Active_b8p());
}

INSTANTIATE_TEST_SUITE_P(Addresses, RefusedOpen,
    ::testing::Values(AddressCase{"AnyIp", "0.0.0.0", ""}, AddressCase{"Nothing", "", ""},
                      AddressCase{"AnyHost", "", "0.0.0.0"}),
    testsupport::RowName());

TEST(TcpClientOpen, RefusedPortFailsAtOnce) {
    // Nobody listens on a port just found free, so loopback answers the connect with a reset and
    // the 3000 ms needn't run out.
    auto s = clientTo(testsupport::freeTcpPort());
    EXPECT_FALSE(s->Open(false, 3000));
    EXPECT_FALSE(s->Active_b8p());
}

TEST(TcpClientOpen, UnansweringPeerFailsAfterFiveWaits) {
    if (!std::getenv("WALL_IN_NETNS")) GTEST_SKIP() << "needs the private test namespace";
    TClientSocket_TCP s;
    s.SetIP_s8p("10.200.0.77");  // on the namespace's veth subnet, nobody there
    s.SetPort_u16p(9);
    const uint64_t start = platform::GetTickCount64();
    EXPECT_FALSE(s.Open(false, 300));
    // The bound lies above the 300 ms passed to Open, which shows that the time-out isn't the
    // limit of the whole call.
    EXPECT_GE(platform::GetTickCount64() - start, 450u);
}

TEST(TcpClientOpen, SendsTheFirstBytesBeforeAnythingElse) {
    PlainListener listener;
    auto s = clientTo(listener.port());
    const auto login = testsupport::patternBytes(32);
    // The 32 bytes are handed to Open itself, so they are sent as part of opening and before the
    // case could send anything of its own.
    ASSERT_TRUE(s->Open(login.data(), 32, true, 2000));
    auto peer = listener.accept();
    ASSERT_TRUE(peer);
    // The read gives an optional, and an empty one never equals the vector, so a read that timed
    // out fails here as well.
    EXPECT_EQ(peer.readExactly(32, 2s), login);
    EXPECT_EQ(s->IP_s8p(), "127.0.0.1");
    EXPECT_EQ(s->GetLocalIP(), "127.0.0.1");
}

enum class Service { Shared, Dedicated };
enum class Closer { Peer, Owner };
struct CloseCase {
    const char* name;
    Service service;
    Closer closer;
};
class OnCloseOnce : public ::testing::TestWithParam<CloseCase> {};

TEST_P(OnCloseOnce, FiresExactlyOncePerConnection) {
    PlainListener listener;
    auto s = clientTo(listener.port());
    std::atomic<int> closes{0};
    s->OnClose_fm = [&](TClientSocket_TCP&) { ++closes; };
    // The second round reopens the same object: the event must fire once per connection, not once
    // per object.
    for (int round = 0; round < 2; ++round) {
        const int before = closes;
        ASSERT_TRUE(GetParam().service == Service::Shared ? s->Open(true, 2000) : s->Open_SigleThread(2000));
        auto peer = listener.accept();
        ASSERT_TRUE(peer);
        if (GetParam().closer == Closer::Peer) {
            peer.close();
        } else {
            s->Close();
            // Closing a closed client must not raise the event again.
            s->Close();
        }
        ASSERT_TRUE(waitFor([&] { return closes == before + 1; }, 3s));
        // Waits a little longer for a second event, which could come late from the event thread.
        EXPECT_FALSE(waitFor([&] { return closes > before + 1; }, 150ms));
        EXPECT_FALSE(s->Active_b8p());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OnCloseOnce,
    ::testing::Values(CloseCase{"SharedPeerCloses", Service::Shared, Closer::Peer},
                      CloseCase{"SharedOwnerCloses", Service::Shared, Closer::Owner},
                      CloseCase{"DedicatedPeerCloses", Service::Dedicated, Closer::Peer},
                      CloseCase{"DedicatedOwnerCloses", Service::Dedicated, Closer::Owner}),
    testsupport::RowName());

// A close and an open at once, as a link logs in again: the event thread of
// the old connection, woken by the close, must not close the new one.
class ReopenAtOnce : public ::testing::TestWithParam<Service> {};

TEST_P(ReopenAtOnce, TheNewConnectionStaysOpen) {
    PlainListener listener;
    auto s = clientTo(listener.port());
    const auto open = [&] { return GetParam() == Service::Shared ? s->Open(true, 2000) : s->Open_SigleThread(2000); };
    ASSERT_TRUE(open());
    auto first = listener.accept();
    ASSERT_TRUE(first);
    // Whether the old thread gets in the way depends on timing, so the change of connection is
    // repeated 40 times. Each round watches the new connection for 50 ms, which makes about 2 s
    // when all goes well.
    for (int round = 0; round < 40; ++round) {
        s->Close();
        ASSERT_TRUE(open()) << "round " << round;
        auto peer = listener.accept();
        ASSERT_TRUE(peer) << "round " << round;
        EXPECT_FALSE(waitFor([&] { return !s->Active_b8p(); }, 50ms)) << "the new connection was closed in round " << round;
        // Once a connection was closed wrongly, the remaining rounds would only repeat the
        // message.
        if (!s->Active_b8p()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Services, ReopenAtOnce, ::testing::Values(Service::Shared, Service::Dedicated),
                         [](const auto& info) { return std::string(info.param == Service::Shared ? "Shared" : "Dedicated"); });

TEST(TcpClientEvents, OnReadDeliversEveryByteInOrder) {
    PlainListener listener;
    auto s = clientTo(listener.port());
    std::mutex mutex;
    std::vector<uint8_t> got;
    s->OnRead_fm = [&](TClientSocket_TCP& socket) {
        uint8_t chunk[5000];
        // One read of at most 5000 bytes per call means that 300000 bytes take at least 60 calls.
        // The event must therefore come again while unread data is left.
        const int32_t n = socket.ReceiveBuf_NOCS(chunk, sizeof chunk);
        std::lock_guard lock(mutex);
        if (n > 0) got.insert(got.end(), chunk, chunk + n);
    };
    ASSERT_TRUE(s->Open(true, 2000));
    auto peer = listener.accept();
    const auto sent = testsupport::patternBytes(300000);
    ASSERT_TRUE(peer.sendAll(sent));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return got.size() >= sent.size();
    }, 5s));
    // The handler can still be called while the result is compared, so the lock is needed here
    // too.
    std::lock_guard lock(mutex);
    EXPECT_EQ(got, sent);
}

TEST(TcpClientEvents, ManySharedSocketsAreServedOneThreadAtATime) {
    PlainListener listener;
    constexpr int kSockets = 100;
    std::atomic<int> overlaps{0};
    std::atomic<int> bytes{0};
    // Created at full size, since atomics can't be moved when a vector grows.
    std::vector<std::atomic<int>> inHandler(kSockets);
    // Declared after what their handlers use, so they are destroyed first.
    std::vector<std::unique_ptr<TClientSocket_TCP>> sockets;
    std::vector<PlainStream> peers;
    for (int i = 0; i < kSockets; ++i) {
        auto s = clientTo(listener.port());
        s->Index_n32c = i;
        s->OnRead_fm = [&, i](TClientSocket_TCP& socket) {
            // A count above 1 means that a second thread entered the handler of this socket while
            // the first was still inside.
            if (++inHandler[i] > 1) ++overlaps;
            uint8_t chunk[256];
            const int32_t n = socket.ReceiveBuf_NOCS(chunk, sizeof chunk);
            if (n > 0) bytes += n;
            // Keeps the thread inside the handler for a moment, so that an overlap has a real
            // chance to happen.
            platform::Sleep(1);
            --inHandler[i];
        };
        ASSERT_TRUE(s->Open(true, 2000));
        peers.push_back(listener.accept());
        ASSERT_TRUE(peers.back());
        // Only the pointer moves. The client stays where it is, so the threads already serving it
        // aren't disturbed.
        sockets.push_back(std::move(s));
    }
    for (int round = 0; round < 5; ++round)
        for (auto& p : peers) ASSERT_TRUE(p.sendAll(std::vector<uint8_t>(100, 7)));
    // Five rounds of 100 bytes give 500 for each of the 100 sockets, 50000 in all.
    EXPECT_TRUE(waitFor([&] { return bytes == kSockets * 500; }, 10s)) << bytes;
    EXPECT_EQ(overlaps, 0);
}

TEST(TcpClientClose, DeliversWhatWasSentBeforeTheClose) {
    PlainListener listener;
    auto s = clientTo(listener.port());
    ASSERT_TRUE(s->Open(true, 2000));
    auto peer = listener.accept();
    const auto sent = testsupport::patternBytes(1 << 20);
    ASSERT_TRUE(s->SendBuf_AppointSize(sent.data(), static_cast<int32_t>(sent.size()), 5000));
    // Follows the send directly, while much of the 1048576 bytes may still wait in the system's
    // buffers. The close has to let them go out; a reset would lose them and shorten what the peer
    // reads.
    s->Close();
    EXPECT_EQ(peer.readToEnd(5s), sent);
}

TEST(TcpClientSend, FullSendBufferGivesZeroNotAnError) {
    PlainListener listener;
    auto s = clientTo(listener.port());
    ASSERT_TRUE(s->Open(false, 2000));
    auto peer = listener.accept();  // never reads
    // A small buffer fills sooner, since the peer never takes anything out.
    s->SetSendBufSize(4096);
    const auto chunk = testsupport::patternBytes(65536);
    int32_t last = 1;
    for (int i = 0; i < 1000 && last > 0; ++i) last = s->SendBuf(chunk.data(), 65536);
    // Zero means that there is no room at present. It is no failure, so the connection has to stay
    // active.
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(s->CheckActive());
    // The kernel may still widen the window a few times; then no progress for 100 ms.
    bool refused = false;
    for (int i = 0; i < 200 && !refused; ++i) refused = !s->SendBuf_AppointSize(chunk.data(), 65536, 100);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(s->Active_b8p());
}

TEST(TcpClientReceive, ExactSizeGathersPiecesAndTimesOutWhenShort) {
    PlainListener listener;
    auto s = clientTo(listener.port());
    ASSERT_TRUE(s->Open(false, 2000));
    auto peer = listener.accept();
    const auto sent = testsupport::patternBytes(1000);
    ASSERT_TRUE(peer.sendAll({sent.begin(), sent.begin() + 400}));
    // Sends the last 600 bytes after a pause, so the receive gets 400, has to go on waiting and
    // must append the rest in the right place.
    std::thread later([&] {
        platform::Sleep(50);
        peer.sendAll({sent.begin() + 400, sent.end()});
    });
    std::vector<uint8_t> got(1000);
    EXPECT_TRUE(s->Receive_AppointSizeData(got.data(), 1000, 2000));
    later.join();
    EXPECT_EQ(got, sent);

    // A request for no bytes is refused and doesn't count as fulfilled.
    EXPECT_FALSE(s->Receive_AppointSizeData(got.data(), 0, 100));
    const uint64_t start = platform::GetTickCount64();
    EXPECT_FALSE(s->Receive_AppointSizeData(got.data(), 10, 150));
    // Slightly below the 150 ms asked for, to allow for the coarse steps of the tick count.
    EXPECT_GE(platform::GetTickCount64() - start, 140u);
}

TEST(TcpClientReceive, NegativeSizeTakesTheFirstChunk) {
    PlainListener listener;
    auto s = clientTo(listener.port());
    ASSERT_TRUE(s->Open(false, 2000));
    auto peer = listener.accept();
    ASSERT_TRUE(peer.sendAll(testsupport::patternBytes(300)));
    // Makes sure that all 300 bytes have arrived, so that the first chunk is the whole of them.
    ASSERT_TRUE(waitFor([&] { return s->ReceiveLength() == 300; }, 2s));
    std::vector<uint8_t> got(1024);
    // A negative size means whatever comes first, up to 1024 bytes. The call replaces it with the
    // number received, here 300.
    int32_t size = -1024;
    EXPECT_TRUE(s->Receive_AppointSizeData_NOCS(got.data(), size, 1000));
    EXPECT_EQ(size, 300);
}

TEST(TcpClientReceive, PeerCloseEndsTheWaitEarly) {
    PlainListener listener;
    auto s = clientTo(listener.port());
    ASSERT_TRUE(s->Open(false, 2000));
    auto peer = listener.accept();
    peer.close();
    std::vector<uint8_t> got(10);
    // An hour's time-out: only the peer's close can end this wait within the case's limit.
    EXPECT_FALSE(s->Receive_AppointSizeData(got.data(), 10, 3'600'000));
    EXPECT_FALSE(s->CheckActive());
}

TEST(TcpClientFree, DestroysLaterAndOnlyOnce) {
    PlainListener listener;
    // Taken before the client is made, so the checks below measure the change and not the total.
    const int before = TClientSocket_TCP::LiveCount();
    auto owned = clientTo(listener.port(), 300);
    std::atomic<int> closes{0};
    owned->OnClose_fm = [&](TClientSocket_TCP&) { ++closes; };
    ASSERT_TRUE(owned->Open(true, 2000));
    auto peer = listener.accept();
    // Free destroys the object itself, so the smart pointer has to let go of it first, or it would
    // be deleted twice.
    TClientSocket_TCP* s = owned.release();
    s->Free();
    // Still within the 300 ms delay, so the object exists and the pointer is valid. The second
    // call must not lead to a second destruction.
    s->Free();
    EXPECT_TRUE(peer.seesClose(2s));
    EXPECT_EQ(TClientSocket_TCP::LiveCount(), before + 1) << "destroyed before its delay";
    EXPECT_TRUE(waitFor([&] { return TClientSocket_TCP::LiveCount() <= before; }, 3s));
}

}  // namespace

namespace {
// Asks the system for the option and not the client for its setting, so it shows what the
// connection really uses. Gives 1 for on, 0 for off and -1 when the query fails.
int noDelayOf(const TClientSocket_TCP& s) {
    int value = -1;
    socklen_t length = sizeof value;
    if (::getsockopt(s.Handle_u32p(), IPPROTO_TCP, TCP_NODELAY, &value, &length) != 0) return -1;
    return value != 0 ? 1 : 0;
}
}  // namespace

TEST(TcpClientOptions, NoDelayHoldsForEveryLaterConnectionAndAtOnceWhileOpen) {
    PlainListener listener;
    auto s = clientTo(listener.port());
    ASSERT_TRUE(s->Open(false, 2000));
    auto first = listener.accept();
    EXPECT_EQ(noDelayOf(*s), 0) << "off unless asked";
    EXPECT_TRUE(s->SetNoDelay_b8p(true));
    EXPECT_EQ(noDelayOf(*s), 1) << "applied to the open connection";
    s->Close();
    s->SetIP_s8p("127.0.0.1");
    // The new connection has a new system socket, where the option starts out off, so the client
    // has to set it again from what it remembers.
    ASSERT_TRUE(s->Open(false, 2000));
    auto second = listener.accept();
    EXPECT_EQ(noDelayOf(*s), 1) << "kept for the next connection";
    EXPECT_TRUE(s->SetNoDelay_b8p(false));
    EXPECT_EQ(noDelayOf(*s), 0);
}
