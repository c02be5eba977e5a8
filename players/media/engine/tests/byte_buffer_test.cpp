// The sound FIFO: what it stores, refuses and drops, at both sides of its bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "players/media/engine/byte_buffer.h"
#include "testsupport/row_name.h"

namespace mediaengine {
namespace {

// Tests TBuffer, a first-in, first-out byte store with a fixed capacity, at the edges of what it
// can hold. The table pushes, drops, pushes again and pops everything, comparing the bytes; the
// single tests cover missing data, partial drops, short pops and resizing. Consecutive values from
// counting make a lost or misplaced byte visible, and they wrap around after 255.
std::vector<uint8_t> counting(size_t n, uint8_t first = 0) {
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

struct PushRow {
    const char* name;
    uint64_t capacity;
    uint64_t held;     // pushed before
    uint64_t dropped;  // then dropped from the front
    uint64_t size;     // the push under test
    uint64_t stored;
};

class BufferPush : public ::testing::TestWithParam<PushRow> {};

TEST_P(BufferPush, StoresWhatFitsAndKeepsOrder) {
    const PushRow row = GetParam();
    TBuffer buffer(row.capacity);
    const auto first = counting(row.held);
    if (row.held) {
        ASSERT_EQ(buffer.PushData(first.data(), row.held), row.held);
    }
    // Rows that drop nothing also pass here, since clearing zero bytes counts as success.
    ASSERT_TRUE(buffer.ClearDataSize(static_cast<int64_t>(row.dropped)));
    // Starts at 100, so in the small rows the new bytes can't be mistaken for the old ones.
    const auto second = counting(row.size, 100);
    EXPECT_EQ(buffer.PushData(second.data(), row.size), row.stored);
    const uint64_t expected = row.held - row.dropped + row.stored;
    ASSERT_EQ(buffer.DataSize_u64p(), expected);
    EXPECT_EQ(buffer.IdleSize_u64p(), row.capacity - expected);
    // One spare byte keeps the pointer valid when nothing is expected; a vector of size zero may
    // return null.
    std::vector<uint8_t> out(expected + 1);
    ASSERT_TRUE(buffer.PopData(out.data(), expected));
    out.resize(expected);
    std::vector<uint8_t> want(first.begin() + row.dropped, first.end());
    // A push is stored whole or not at all, so a nonzero count means all of second.
    if (row.stored)
        want.insert(want.end(), second.begin(), second.end());
    EXPECT_EQ(out, want);
    EXPECT_EQ(buffer.Data_pu8p(), nullptr);
}

// After 6 of 10 bytes are dropped, 4 + 12 fill the 16 exactly, but only once the rest moves to the
// front, as 10 + 12 would run past the end. Dropping 5 leaves 5 + 12 = 17, one too many.
INSTANTIATE_TEST_SUITE_P(Rows, BufferPush, ::testing::Values(
    PushRow{"FillsExactly", 16, 0, 0, 16, 16},
    PushRow{"OneByteTooMany", 16, 0, 0, 17, 0},
    PushRow{"FitsAfterMovingToFront", 16, 10, 6, 12, 12},
    PushRow{"RoomShortByOneAfterDrop", 16, 10, 5, 12, 0},
    PushRow{"ZeroBytes", 16, 4, 0, 0, 0},
    PushRow{"NoCapacity", 0, 0, 0, 1, 0},
    PushRow{"DeviceSizedBlocks", 131072, 131072 - 4096, 8192, 8192, 8192}),
    testsupport::RowName());

TEST(Buffer, RefusesMissingData) {
    TBuffer buffer(64);
    EXPECT_EQ(buffer.PushData(nullptr, 8), 0u);
    EXPECT_EQ(buffer.DataSize_u64p(), 0u);
}

TEST(Buffer, ClearDropsFromFrontAllOrNothing) {
    TBuffer buffer(32);
    const auto bytes = counting(10);
    buffer.PushData(bytes.data(), 10);
    EXPECT_FALSE(buffer.ClearDataSize(11));
    EXPECT_EQ(buffer.DataSize_u64p(), 10u);
    EXPECT_TRUE(buffer.ClearDataSize(3));
    ASSERT_NE(buffer.Data_pu8p(), nullptr);
    // The values began at 0, so a 3 in front means that exactly three bytes went.
    EXPECT_EQ(*buffer.Data_pu8p(), 3);
    // A negative size clears everything.
    EXPECT_TRUE(buffer.ClearDataSize(-1));
    EXPECT_EQ(buffer.DataSize_u64p(), 0u);
    EXPECT_EQ(buffer.IdleSize_u64p(), 32u);
    // The smallest value can't be negated without overflow, and it must still count as a clear.
    EXPECT_TRUE(buffer.ClearDataSize(std::numeric_limits<int64_t>::min()));
}

TEST(Buffer, PopFailsWhenFewerHeldAndDropsNothing) {
    TBuffer buffer(32);
    const auto bytes = counting(8);
    buffer.PushData(bytes.data(), 8);
    uint8_t out[9] = {};
    EXPECT_FALSE(buffer.PopData(out, 9));
    // The form that returns a pointer reports the shortage as null, and the eight bytes stay.
    EXPECT_EQ(buffer.PopData(9), nullptr);
    EXPECT_EQ(buffer.DataSize_u64p(), 8u);
    const uint8_t* four = buffer.PopData(4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four[0], 0);
    EXPECT_EQ(four[3], 3);
    EXPECT_EQ(buffer.DataSize_u64p(), 4u);
    EXPECT_TRUE(buffer.PopData(out, 4));
    EXPECT_EQ(out[0], 4);
    // Reaching the end empties it: the whole capacity is free again.
    EXPECT_EQ(buffer.IdleSize_u64p(), 32u);
}

TEST(Buffer, ResizeKeepsWhatFits) {
    TBuffer buffer(16);
    const auto bytes = counting(12);
    buffer.PushData(bytes.data(), 12);
    buffer.ClearDataSize(4);
    // Bytes 4 to 11 remain, exactly the new capacity, so all are kept.
    buffer.SetBufLen(8);
    ASSERT_EQ(buffer.DataSize_u64p(), 8u);
    EXPECT_EQ(*buffer.Data_pu8p(), 4);
    // One byte too small: the content is dropped as a whole, not cut to seven.
    buffer.SetBufLen(7);
    EXPECT_EQ(buffer.DataSize_u64p(), 0u);
    EXPECT_EQ(buffer.BufLen_u64p(), 7u);
    buffer.SetBufLen(0);
    EXPECT_EQ(buffer.PushData(bytes.data(), 1), 0u);
}

}  // namespace
}  // namespace mediaengine
