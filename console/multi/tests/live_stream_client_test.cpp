#include "console/multi/live_stream_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/base/message.h"
#include "console/multi/tests/live_stream_rows.h"
#include "testsupport/loopback.h"

namespace console {
namespace {

using namespace std::chrono_literals;

std::vector<uint8_t> frameBytes(uint8_t type, size_t dataBytes) {
    csrv::REncodedFrameHead head;
    head.FrameType_u8 = type;
    head.Size_n32 = static_cast<int32_t>(csrv::kFrameHeadSize + dataBytes);
    std::vector<uint8_t> out;
    head.writeTo(out);
    out.insert(out.end(), dataBytes, 0x5A);
    return out;
}

std::vector<uint8_t> headOnly(int32_t size) {
    csrv::REncodedFrameHead head;
    head.FrameType_u8 = csrv::kFrameTypeKey;
    head.Size_n32 = size;
    std::vector<uint8_t> out;
    head.writeTo(out);
    return out;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A control server's preview side on a free loopback port: takes one
// connection and its start request, then sends what the case gives: frames,
// garbage, part of a frame before it closes, or nothing for a while (a stall).
struct FakePreviewServer {
    testsupport::PlainListener listener;
    testsupport::PlainStream peer;
    std::vector<uint8_t> request;

    bool accept(size_t requestBytes) {
        peer = listener.accept(5s);
        if (!peer) return false;
        auto got = peer.readExactly(requestBytes, 5s);
        if (!got) return false;
        request = *got;
        return true;
    }
    // Waits for n acknowledgements, each checked whole.
    bool acks(size_t n, uint16_t sender) {
        for (size_t i = 0; i < n; ++i) {
            auto got = peer.readExactly(24, 10s);
            if (!got) return false;
            auto head = RMessageHead_Head::read(*got);
            if (!head || head->MainType_e8 != 9 || head->SubType_e16 != 6001 || head->Sender_e16 != sender ||
                head->Head_r.Size_u32 != 24)
                return false;
        }
        return true;
    }
    // Exactly n: none more within a short wait.
    bool acksExactly(size_t n, uint16_t sender) { return acks(n, sender) && !peer.readExactly(1, 300ms); }
};

// The client has seen its connection end.
bool dies(const TLiveStreamClient& client) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (client.Alive() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    return !client.Alive();
}

using console_test::RowCase;

class LiveStreamClientRows : public ::testing::TestWithParam<RowCase> {
protected:
    const RLiveStreamRow& row() const { return GetParam().row; }
    // How many of the frames the row acknowledges.
    size_t acked(std::initializer_list<uint8_t> types) const {
        size_t n = 0;
        for (uint8_t t : types) n += (!row().AckKeyOnly_b8 || t == csrv::kFrameTypeKey) ? 1 : 0;
        return n;
    }
    // The row with a stall time-out short enough for a case to wait for.
    RLiveStreamRow quicklyStalled() const {
        RLiveStreamRow r = row();
        r.StallTimeout = 300ms;
        return r;
    }
    bool open(FakePreviewServer& server, TLiveStreamClient& client) {
        const auto start = previewStart(0, 42);
        std::thread accepting([&] { server.accept(start.size()); });
        const bool opened = client.Open("127.0.0.1", server.listener.port(), start);
        accepting.join();
        return opened && server.request == start;
    }
};

TEST_P(LiveStreamClientRows, EachAcceptedFrameIsAcknowledgedOnceAndSkippedOnesNever) {
    FakePreviewServer server;
    TLiveStreamClient client(row(), nullptr, {});
    ASSERT_TRUE(open(server, client));
    // A delta frame first: waiting for a key frame, so neither queued nor drawn.
    ASSERT_TRUE(server.peer.sendAll(join({frameBytes(50, 10), frameBytes(1, 100), frameBytes(50, 40),
                                          frameBytes(52, 0), frameBytes(50, 40)})));
    // A last key frame: its acknowledgement comes after every earlier one.
    ASSERT_TRUE(server.peer.sendAll(frameBytes(1, 30)));
    const size_t want = acked({50, 1, 50, 50, 1});
    EXPECT_TRUE(server.acksExactly(want, row().Sender_e16));
    EXPECT_EQ(client.Acknowledged(), want);
    EXPECT_TRUE(client.Alive());
}

TEST_P(LiveStreamClientRows, GarbageBeforeAHeadDropsTheNextDeltaFrame) {
    FakePreviewServer server;
    TLiveStreamClient client(row(), nullptr, {});
    ASSERT_TRUE(open(server, client));
    ASSERT_TRUE(server.peer.sendAll(frameBytes(1, 20)));
    ASSERT_TRUE(server.acks(1, row().Sender_e16));
    ASSERT_TRUE(server.peer.sendAll(join({{0x77}, frameBytes(50, 20), frameBytes(1, 20)})));
    EXPECT_TRUE(server.acksExactly(1, row().Sender_e16)) << "the delta frame after the garbage was acknowledged";
    EXPECT_EQ(client.Queued(), 2u);
}

TEST_P(LiveStreamClientRows, SizesBelowTheHeadAndFromTheBufferOn) {
    const int32_t capacity = static_cast<int32_t>(row().BufferBytes_u32);
    struct Case {
        int32_t size;
        bool closes;
    };
    const Case cases[] = {{15, row().SmallSizeCloses_b8}, {0, row().SmallSizeCloses_b8}, {16, false},
                          {capacity, true},               {capacity - 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        FakePreviewServer server;
        TLiveStreamClient client(row(), nullptr, {});
        ASSERT_TRUE(open(server, client));
        auto bytes = headOnly(c.size);
        if (c.size > 16) bytes.resize(static_cast<size_t>(c.size), 0);
        // The console may close while a large frame is still on its way.
        const bool sent = server.peer.sendAll(join({bytes, frameBytes(1, 20)}), 30s);
        if (!c.closes) { ASSERT_TRUE(sent); }
        if (c.closes) {
            EXPECT_TRUE(server.peer.seesEndOfStream(10s));
        } else {
            // Taken as a key frame, or skipped up to the next head.
            const size_t want = c.size >= 16 ? 2 : 1;
            EXPECT_TRUE(server.acks(want, row().Sender_e16));
            EXPECT_TRUE(client.Alive());
        }
    }
}

TEST_P(LiveStreamClientRows, AServerClosingMidFrameLeavesTheStreamDead) {
    FakePreviewServer server;
    TLiveStreamClient client(row(), nullptr, {});
    ASSERT_TRUE(open(server, client));
    auto frame = frameBytes(1, 1000);
    frame.resize(500);
    ASSERT_TRUE(server.peer.sendAll(frame));
    server.peer.close();
    EXPECT_TRUE(dies(client));
    EXPECT_EQ(client.Queued(), 0u);
}

TEST_P(LiveStreamClientRows, FramesGoOnAfterAStallShorterThanTheTimeOut) {
    FakePreviewServer server;
    TLiveStreamClient client(row(), nullptr, {});
    ASSERT_TRUE(open(server, client));
    const auto key = frameBytes(1, 1000);
    ASSERT_TRUE(server.peer.sendAll(std::vector<uint8_t>(key.begin(), key.begin() + 400)));
    std::this_thread::sleep_for(300ms);
    const auto rest = std::vector<uint8_t>(key.begin() + 400, key.end());
    ASSERT_TRUE(server.peer.sendAll(join({rest, frameBytes(50, 200), frameBytes(1, 50)})));
    EXPECT_TRUE(server.acksExactly(acked({1, 50, 1}), row().Sender_e16));
    EXPECT_EQ(client.Queued(), 3u);
    EXPECT_TRUE(client.Alive());
}

TEST_P(LiveStreamClientRows, AStalledServerIsLeftAndTheStreamOpenedAgainStartsClean) {
    FakePreviewServer server;
    TLiveStreamClient client(quicklyStalled(), nullptr, {});
    ASSERT_TRUE(open(server, client));
    ASSERT_TRUE(server.peer.sendAll(frameBytes(1, 20)));
    ASSERT_TRUE(server.acks(1, row().Sender_e16));
    // Half a frame, then nothing.
    auto half = frameBytes(50, 1000);
    half.resize(500);
    ASSERT_TRUE(server.peer.sendAll(half));
    EXPECT_TRUE(server.peer.seesEndOfStream(10s)) << "the stalled connection was kept";
    ASSERT_TRUE(dies(client));

    // Opened again, as its owner does: the half frame of the old connection
    // is gone, so the new one's frames are read from their heads.
    FakePreviewServer again;
    ASSERT_TRUE(open(again, client));
    ASSERT_TRUE(again.peer.sendAll(join({frameBytes(1, 30), frameBytes(50, 30), frameBytes(1, 30)})));
    EXPECT_TRUE(again.acksExactly(acked({1, 50, 1}), row().Sender_e16));
    EXPECT_EQ(client.Queued(), 4u);
}

TEST_P(LiveStreamClientRows, AServerThatTakesNoAcknowledgementsLosesTheStream) {
    if (row().AckMoment_e != EAckMoment::OnReceipt)
        GTEST_SKIP() << "acknowledged as frames are taken, one a play pass: too few to back up";
    FakePreviewServer server;
    TLiveStreamClient client(row(), nullptr, {});
    ASSERT_TRUE(open(server, client));
    ASSERT_TRUE(server.peer.limitReceiveBuffer(4096));
    // Key frames of no data, each acknowledged as it comes; the server reads
    // none of it, so the acknowledgements back up until one cannot go out
    // within its time-out, twice.
    std::vector<uint8_t> batch;
    for (int i = 0; i < 4096; ++i) {
        const auto f = headOnly(16);
        batch.insert(batch.end(), f.begin(), f.end());
    }
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (client.Alive() && std::chrono::steady_clock::now() < until) server.peer.sendAll(batch, 1s);
    EXPECT_FALSE(client.Alive()) << client.Acknowledged() << " acknowledged";
}

TEST_P(LiveStreamClientRows, AnUnreachableServerIsNotOpened) {
    TLiveStreamClient client(row(), nullptr, {});
    EXPECT_FALSE(client.Open("127.0.0.1", testsupport::freeTcpPort(), previewStart(0, 1)));
    EXPECT_FALSE(client.Alive());
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveStreamClientRows, ::testing::ValuesIn(console_test::kLiveStreamRows),
                         console_test::rowName);

}  // namespace
}  // namespace console
