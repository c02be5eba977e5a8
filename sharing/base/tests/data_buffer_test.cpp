#include "sharing/base/data_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testsupport/row_name.h"

namespace {

using sharing::TDataBuffer;

// What the buffer promises, kept as the unread bytes themselves plus where
// they start; the storage layout is left out on purpose.
struct Model {
    uint64_t length = 0;
    uint64_t begin = 0;
    std::vector<uint8_t> unread;

    uint64_t end() const { return begin + unread.size(); }
    void emptyIfDrained() {
        if (unread.empty()) begin = 0;
    }
    uint64_t push(const std::vector<uint8_t>& bytes) {
        emptyIfDrained();
        if (bytes.empty() || length - unread.size() < bytes.size()) return 0;
        if (end() + bytes.size() > length) begin = 0;
        unread.insert(unread.end(), bytes.begin(), bytes.end());
        return bytes.size();
    }
    bool inc(uint64_t n, uint8_t fill) {  // the receive wrote n bytes of fill
        if (n > length - end()) return false;
        unread.insert(unread.end(), n, fill);
        return true;
    }
    void dec(int64_t n) {
        if (n < 0 || static_cast<uint64_t>(n) >= unread.size()) {
            unread.clear();
            begin = 0;
            return;
        }
        unread.erase(unread.begin(), unread.begin() + n);
        begin += static_cast<uint64_t>(n);
    }
    void reset() {
        if (length == 0 || begin == 0) return;
        begin = 0;
    }
    void resize(uint64_t n) {
        if (n == length) return;
        if (unread.size() > n) unread.resize(n);
        length = n;
        begin = 0;
    }
};

enum class Op { Push, Inc, Dec, Reset, Resize, Clear };

struct Step {
    Op op;
    int64_t amount;  // bytes to push, mark, consume, or the new length
};

// Applies a step to both and compares everything the buffer shows.
void apply(TDataBuffer& buffer, Model& model, const Step& step, uint8_t& counter) {
    switch (step.op) {
    case Op::Push: {
        std::vector<uint8_t> bytes(static_cast<size_t>(step.amount));
        for (auto& b : bytes) b = counter++;
        EXPECT_EQ(buffer.PushData(bytes.data(), bytes.size()), model.push(bytes));
        break;
    }
    case Op::Inc: {
        const uint8_t fill = counter++;
        const uint64_t n = static_cast<uint64_t>(step.amount);
        if (uint8_t* idle = buffer.IdleBuffer_pu8p();
            idle && n <= buffer.BufferLength_u64p() - buffer.EndPosition_u64p())
            std::memset(idle, fill, n);
        EXPECT_EQ(buffer.IncDataSize(n), model.inc(n, fill));
        break;
    }
    case Op::Dec:
        buffer.DecDataSize(step.amount);
        model.dec(step.amount);
        break;
    case Op::Reset:
        buffer.ResetPosition();
        model.reset();
        break;
    case Op::Resize:
        EXPECT_TRUE(buffer.Resize(static_cast<uint64_t>(step.amount)));
        model.resize(static_cast<uint64_t>(step.amount));
        break;
    case Op::Clear:
        buffer.ClearData();
        model.unread.clear();
        model.begin = 0;
        break;
    }
    ASSERT_EQ(buffer.BufferLength_u64p(), model.length);
    ASSERT_EQ(buffer.BeginPosition_u64p(), model.begin);
    ASSERT_EQ(buffer.EndPosition_u64p(), model.end());
    const uint64_t unread = buffer.DataSize_u64p();
    model.emptyIfDrained();
    ASSERT_EQ(unread, model.unread.size());
    const uint8_t* data = buffer.Data_pu8p();
    if (model.unread.empty()) {
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(buffer.IdleBufferSize_u64p(), 0u);
    } else {
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(data, data + unread), model.unread);
        EXPECT_EQ(buffer.IdleBufferSize_u64p(), model.length - model.end());
    }
}

struct Story {
    std::string name;
    uint64_t length;
    std::vector<Step> steps;
};

class DataBufferStory : public ::testing::TestWithParam<Story> {};

TEST_P(DataBufferStory, MatchesTheModel) {
    const Story& story = GetParam();
    TDataBuffer buffer(story.length);
    Model model{story.length, 0, {}};
    uint8_t counter = 1;
    for (size_t i = 0; i < story.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        apply(buffer, model, story.steps[i], counter);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataBufferStory,
    ::testing::Values(
        Story{"LengthZeroStoresNothing", 0,
              {{Op::Push, 1}, {Op::Inc, 1}, {Op::Inc, 0}, {Op::Reset, 0}, {Op::Dec, 1}}},
        // 10 bytes, 4 consumed, 6 unread: 4 more fit only after compacting.
        Story{"PushOfExactlyTheFreeRoomCompacts", 10,
              {{Op::Push, 10}, {Op::Dec, 4}, {Op::Push, 4}}},
        Story{"PushOfOneByteMoreStoresNothing", 10,
              {{Op::Push, 10}, {Op::Dec, 4}, {Op::Push, 5}}},
        Story{"PushIntoAnEmptiedBufferStartsAtTheFront", 10,
              {{Op::Push, 6}, {Op::Dec, 6}, {Op::Push, 10}}},
        Story{"DecByTheUnreadCountEmpties", 10,
              {{Op::Push, 8}, {Op::Dec, 3}, {Op::Dec, 5}, {Op::Push, 1}}},
        Story{"DecPastTheUnreadOrNegativeEmpties", 10,
              {{Op::Push, 8}, {Op::Dec, INT64_MAX}, {Op::Push, 8}, {Op::Dec, -1},
               {Op::Push, 3}, {Op::Dec, INT64_MIN}}},
        Story{"IncUpToTheLengthThenPastIt", 10,
              {{Op::Inc, 10}, {Op::Inc, 1}, {Op::Dec, 2}, {Op::Inc, 1}, {Op::Reset, 0},
               {Op::Inc, 2}, {Op::Inc, 1}}},
        Story{"IncByTheLargestCountFails", 10,
              {{Op::Push, 3}, {Op::Inc, -1 /* UINT64_MAX */}}},
        Story{"ResetMovesTheUnreadToTheFront", 10,
              {{Op::Push, 7}, {Op::Dec, 5}, {Op::Reset, 0}, {Op::Inc, 8}}},
        // The unread bytes survive a new length, cut to it, whether or not
        // the old block was full.
        Story{"ResizeCarriesTheUnreadOver", 10,
              {{Op::Push, 6}, {Op::Dec, 2}, {Op::Resize, 20}, {Op::Push, 16}}},
        Story{"ResizeCutsTheUnreadToTheNewLength", 10,
              {{Op::Push, 10}, {Op::Dec, 1}, {Op::Resize, 4}, {Op::Inc, 1}}},
        Story{"ResizeToZeroAndBack", 10,
              {{Op::Push, 5}, {Op::Resize, 0}, {Op::Push, 1}, {Op::Resize, 3}, {Op::Push, 3}}},
        Story{"ResizeToTheSameLengthChangesNothing", 10,
              {{Op::Push, 6}, {Op::Dec, 2}, {Op::Resize, 10}, {Op::Push, 4}}},
        Story{"ClearKeepsTheStorage", 10, {{Op::Push, 6}, {Op::Clear, 0}, {Op::Push, 10}}}),
    testsupport::RowName{});

// Many random steps, each checked against the model, catch what a hand-made
// story misses (a compaction off by one after several wrap-arounds).
TEST(DataBufferModel, RandomStepsAgree) {
    std::mt19937 random(20261231);
    TDataBuffer buffer(64);
    Model model{64, 0, {}};
    uint8_t counter = 1;
    for (int i = 0; i < 5000 && !HasFatalFailure(); ++i) {
        const auto op = static_cast<Op>(random() % 6);
        int64_t amount = static_cast<int64_t>(random() % 70);
        if (op == Op::Resize) amount = static_cast<int64_t>(random() % 5 == 0 ? 0 : 16 + random() % 80);
        if (op == Op::Dec && random() % 20 == 0) amount = -1;
        if (op == Op::Clear && random() % 4 != 0) continue;  // rare, or nothing ever accumulates
        SCOPED_TRACE("step " + std::to_string(i));
        apply(buffer, model, {op, amount}, counter);
    }
}

TEST(DataBuffer, EmptiedBufferOffersTheWholeStorage) {
    TDataBuffer buffer(8);
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(buffer.PushData(bytes, 5), 5u);
    buffer.DecDataSize(5);
    EXPECT_EQ(buffer.DataSize_u64p(), 0u);
    EXPECT_EQ(buffer.Data_pu8p(), nullptr);
    EXPECT_EQ(buffer.Data_Copy_pu8p(), nullptr);
    EXPECT_EQ(buffer.IdleBufferSize_u64p(), 0u);
    const uint8_t* start = buffer.IdleBuffer_pu8p();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(buffer.IncDataSize(8));
    EXPECT_EQ(buffer.Data_pu8p(), start);
}

TEST(DataBuffer, CopyAndZeroAndNothingToPush) {
    TDataBuffer buffer(8);
    const uint8_t bytes[4] = {9, 8, 7, 6};
    EXPECT_EQ(buffer.PushData(nullptr, 4), 0u);
    EXPECT_EQ(buffer.PushData(bytes, 0), 0u);
    ASSERT_EQ(buffer.PushData(bytes, 4), 4u);
    buffer.DecDataSize(1);
    const auto copy = buffer.Data_Copy_pu8p();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(copy.get(), copy.get() + 3), (std::vector<uint8_t>{8, 7, 6}));
    buffer.ZeroBuffer();
    EXPECT_EQ(buffer.DataSize_u64p(), 0u);
    EXPECT_EQ(buffer.EndPosition_u64p(), 0u);
    ASSERT_TRUE(buffer.IncDataSize(8));
    EXPECT_EQ(std::vector<uint8_t>(buffer.Data_pu8p(), buffer.Data_pu8p() + 8), std::vector<uint8_t>(8, 0));
    TDataBuffer none(0);
    none.ZeroBuffer();
    EXPECT_EQ(none.IdleBuffer_pu8p(), nullptr);
}

}  // namespace
