#include "console/multi/live_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/base/message.h"
#include "console/multi/tests/live_stream_rows.h"

namespace console {
namespace {

std::vector<uint8_t> frameBytes(uint8_t type, size_t dataBytes, uint8_t fill = 0xAB) {
    csrv::REncodedFrameHead head;
    head.FrameType_u8 = type;
    head.Size_n32 = static_cast<int32_t>(csrv::kFrameHeadSize + dataBytes);
    std::vector<uint8_t> out;
    head.writeTo(out);
    out.insert(out.end(), dataBytes, fill);
    return out;
}

std::vector<uint8_t> headWithSize(int32_t size) {
    csrv::REncodedFrameHead head;
    head.FrameType_u8 = csrv::kFrameTypeKey;
    head.Size_n32 = size;
    std::vector<uint8_t> out;
    head.writeTo(out);
    return out;
}

// Feeds bytes in pieces of the buffer's free room and collects every pass.
struct RFed {
    std::vector<uint8_t> types;
    bool closed = false;
};
RFed feed(TLiveStreamBuffer& buffer, const std::vector<uint8_t>& bytes) {
    RFed fed;
    size_t at = 0;
    while (!fed.closed) {
        auto room = buffer.FreeRoom();
        const size_t n = std::min(room.size(), bytes.size() - at);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, room.begin());
        at += n;
        buffer.Received(n);
        auto pass = buffer.Walk();
        for (auto& f : pass.Accepted) fed.types.push_back(f->Head_r.FrameType_u8);
        fed.closed = pass.Close_b8;
        if (n == 0) break;
    }
    return fed;
}

using console_test::RowCase;

class LiveStreamRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(LiveStreamRows, GarbageBeforeAHeadDropsTheNextDeltaFrame) {
    TLiveStreamBuffer buffer(GetParam().row);
    std::vector<uint8_t> bytes = frameBytes(1, 40);
    bytes.push_back(0x00);
    for (uint8_t t : {50, 50, 1, 50}) {
        auto f = frameBytes(t, 30);
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    const RFed fed = feed(buffer, bytes);
    EXPECT_FALSE(fed.closed);
    EXPECT_EQ(fed.types, (std::vector<uint8_t>{1, 1, 50}));
}

TEST_P(LiveStreamRows, SkippedFramesAreNeitherQueuedNorAcknowledged) {
    TLiveStreamBuffer buffer(GetParam().row);
    std::vector<uint8_t> bytes;
    for (uint8_t t : {1, 52, 50, 52}) {
        auto f = frameBytes(t, 20);
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    EXPECT_EQ(feed(buffer, bytes).types, (std::vector<uint8_t>{1, 50}));
}

TEST_P(LiveStreamRows, AFrameIsTakenOnlyWhenWhollyHeld) {
    TLiveStreamBuffer buffer(GetParam().row);
    const auto bytes = frameBytes(1, 100);
    auto room = buffer.FreeRoom();
    std::copy_n(bytes.begin(), 60, room.begin());
    buffer.Received(60);
    EXPECT_TRUE(buffer.Walk().Accepted.empty());
    room = buffer.FreeRoom();
    std::copy(bytes.begin() + 60, bytes.end(), room.begin());
    buffer.Received(bytes.size() - 60);
    auto pass = buffer.Walk();
    ASSERT_EQ(pass.Accepted.size(), 1u);
    EXPECT_EQ(pass.Accepted[0]->Wire, bytes);
    EXPECT_EQ(pass.Accepted[0]->data().size(), 100u);
}

TEST_P(LiveStreamRows, SizesAgainstTheHeadAndTheBuffer) {
    const RLiveStreamRow& row = GetParam().row;
    const int32_t capacity = static_cast<int32_t>(row.BufferBytes_u32);
    struct Case {
        int32_t size;
        bool closes;
        bool taken;
    };
    const bool small = row.SmallSizeCloses_b8;
    const Case cases[] = {
        {0, small, false},           {15, small, false},          {16, false, true},
        {capacity, true, false},     {capacity - 1, false, true}, {-1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TLiveStreamBuffer buffer(row);
        std::vector<uint8_t> bytes = headWithSize(c.size);
        if (c.size > 16) bytes.resize(static_cast<size_t>(c.size), 0);
        // A key frame behind, so that a skipped false head shows as taken.
        const auto after = frameBytes(1, 8);
        bytes.insert(bytes.end(), after.begin(), after.end());
        const RFed fed = feed(buffer, bytes);
        EXPECT_EQ(fed.closed, c.closes);
        if (c.closes) {
            EXPECT_TRUE(fed.types.empty());
        } else if (c.taken) {
            EXPECT_EQ(fed.types, (std::vector<uint8_t>{1, 1}));
        } else {
            // Skipped byte by byte up to the next magic: only the key frame.
            EXPECT_EQ(fed.types, (std::vector<uint8_t>{1}));
        }
    }
}

TEST_P(LiveStreamRows, AnOverflowDropsTheOldestAndEveryFrameUpToTheNextKeyFrame) {
    const RLiveStreamRow& row = GetParam().row;
    TLiveFrameQueue queue(row.QueueBound_n);
    auto frame = [](uint8_t type, uint8_t count) {
        auto f = std::make_unique<RLiveFrame>();
        f->Head_r.FrameType_u8 = type;
        f->Head_r.Count_u8 = count;
        return f;
    };
    uint8_t count = 0;
    queue.Add(frame(1, count++));
    for (size_t i = 1; i < row.QueueBound_n; ++i) queue.Add(frame(50, count++));
    EXPECT_EQ(queue.Size(), row.QueueBound_n);
    // One more than the bound, then a key frame and a delta frame.
    queue.Add(frame(50, count++));
    const uint8_t key = count;
    queue.Add(frame(1, count++));
    queue.Add(frame(50, count++));
    EXPECT_LE(queue.Size(), row.QueueBound_n);
    auto first = queue.Pop();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Head_r.Count_u8, key);
    auto second = queue.Pop();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Head_r.Count_u8, key + 1);
    EXPECT_FALSE(queue.Pop());
}

TEST_P(LiveStreamRows, AQueueStartsAtAKeyFrame) {
    TLiveFrameQueue queue(GetParam().row.QueueBound_n);
    for (uint8_t t : {50, 50, 1, 50}) {
        auto f = std::make_unique<RLiveFrame>();
        f->Head_r.FrameType_u8 = t;
        queue.Add(std::move(f));
    }
    EXPECT_EQ(queue.Pop()->Head_r.FrameType_u8, 1);
    EXPECT_EQ(queue.Pop()->Head_r.FrameType_u8, 50);
    EXPECT_FALSE(queue.Pop());
}

TEST_P(LiveStreamRows, TheAcknowledgementNamesTheRowsSender) {
    const RLiveStreamRow& row = GetParam().row;
    const auto ack = frameAck(row);
    ASSERT_EQ(ack.size(), 24u);
    const auto head = RMessageHead_Head::read(ack);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Head_r.Size_u32, 24u);
    EXPECT_EQ(head->MainType_e8, 9);
    EXPECT_EQ(head->SubType_e16, 6001);
    EXPECT_EQ(head->Sender_e16, row.Sender_e16);
    EXPECT_EQ(head->Recevier_e16, 30014);
    EXPECT_EQ(head->Session_u16, 0);
    EXPECT_EQ(head->ACK_b8, 0);
    RLiveFrame key, delta;
    key.Head_r.FrameType_u8 = 1;
    delta.Head_r.FrameType_u8 = 50;
    EXPECT_TRUE(needsAck(row, key));
    EXPECT_EQ(needsAck(row, delta), !row.AckKeyOnly_b8);
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveStreamRows, ::testing::ValuesIn(console_test::kLiveStreamRows),
                         console_test::rowName);

TEST(LiveStreamStart, ThePreviewRequestCarriesTheStreamAndTheLogin) {
    const auto bytes = previewStart(1, 0x1122334455667788ull);
    ASSERT_EQ(bytes.size(), 32u);
    const auto head = RMessageHead_Head::read(bytes);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Head_r.Size_u32, 32u);
    EXPECT_EQ(head->ACK_b8, 1);
    EXPECT_EQ(head->MainType_e8, 2);
    EXPECT_EQ(head->SubType_e16, 801);
    EXPECT_EQ(head->Session_u16, 0);
    EXPECT_EQ(head->Sender_e16, 30019);
    EXPECT_EQ(head->Recevier_e16, 30014);
    EXPECT_EQ(head->Value_n16, 1);
    EXPECT_EQ(bytes[24], 0x88);
    EXPECT_EQ(bytes[31], 0x11);
}

// The formula as written, in floating point, to check the tables against.
std::array<uint8_t, 3> expectedBgr(int y, int u, int v) {
    const double up = u - 128, vp = v - 128;
    auto clamp = [](double x) { return static_cast<uint8_t>(std::clamp(x, 0.0, 255.0)); };
    const double r = y + std::floor(359 * vp / 256);
    const double g = y - std::floor(88 * up / 256) - std::floor(183 * vp / 256);
    const double b = y + std::floor(454 * up / 256);
    return {clamp(b), clamp(g), clamp(r)};
}

TEST(LiveStreamPixels, SamplesAgainstTheFormula) {
    struct Sample {
        const char* name;
        uint8_t y, u, v;
    };
    const Sample samples[] = {
        {"black", 16, 128, 128},   {"white", 235, 128, 128}, {"red", 81, 90, 240},  {"green", 145, 54, 34},
        {"blue", 41, 240, 110},    {"clampHigh", 250, 255, 255}, {"clampLow", 5, 0, 0}, {"odd", 77, 129, 127},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        // Odd width and height: the last column and row share the chroma of the one before.
        const int w = 3, h = 3, yLine = 5, cLine = 3;
        std::vector<uint8_t> y(static_cast<size_t>(yLine * h), s.y), u(static_cast<size_t>(cLine * 2), s.u),
            v(static_cast<size_t>(cLine * 2), s.v);
        const QImage image = yv12ToBgr888(w, h, y.data(), yLine, u.data(), cLine, v.data(), cLine);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), QImage::Format_BGR888);
        const auto want = expectedBgr(s.y, s.u, s.v);
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                const uint8_t* p = image.constScanLine(row) + 3 * col;
                EXPECT_EQ(p[0], want[0]) << row << "," << col;
                EXPECT_EQ(p[1], want[1]) << row << "," << col;
                EXPECT_EQ(p[2], want[2]) << row << "," << col;
            }
        }
    }
}

TEST(LiveStreamPixels, ChromaServesTwoRowsAndTwoColumnsAndTheFirstRowIsOnTop) {
    const int w = 4, h = 4;
    std::vector<uint8_t> y(16);
    for (int i = 0; i < 16; ++i) y[static_cast<size_t>(i)] = static_cast<uint8_t>(20 + 10 * i);
    const std::vector<uint8_t> u{100, 140, 60, 200}, v{120, 90, 180, 30};
    const QImage image = yv12ToBgr888(w, h, y.data(), 4, u.data(), 2, v.data(), 2);
    ASSERT_FALSE(image.isNull());
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const size_t c = static_cast<size_t>((row / 2) * 2 + col / 2);
            const auto want = expectedBgr(y[static_cast<size_t>(row * 4 + col)], u[c], v[c]);
            const uint8_t* p = image.constScanLine(row) + 3 * col;
            EXPECT_EQ((std::array<uint8_t, 3>{p[0], p[1], p[2]}), want) << row << "," << col;
        }
    }
}

TEST(LiveStreamPixels, PicturesThatCannotBeReadAreNotDrawn) {
    std::vector<uint8_t> plane(64, 128);
    const uint8_t* p = plane.data();
    EXPECT_TRUE(yv12ToBgr888(0, 4, p, 4, p, 2, p, 2).isNull());
    EXPECT_TRUE(yv12ToBgr888(4, -1, p, 4, p, 2, p, 2).isNull());
    EXPECT_TRUE(yv12ToBgr888(4, 4, p, 3, p, 2, p, 2).isNull());
    EXPECT_TRUE(yv12ToBgr888(5, 4, p, 5, p, 2, p, 3).isNull());
    EXPECT_TRUE(yv12ToBgr888(4, 4, nullptr, 4, p, 2, p, 2).isNull());
    EXPECT_FALSE(yv12ToBgr888(5, 4, p, 5, p, 3, p, 3).isNull());
}

}  // namespace
}  // namespace console
