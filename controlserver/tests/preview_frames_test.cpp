// The frame choice of a preview sender and the 16-byte head of the queued frames.
#include <gtest/gtest.h>

#include <vector>

#include "controlserver/preview/preview_frames.h"
#include "testsupport/row_name.h"

using namespace csrv;

namespace {

// A queue of consecutive ids from first; keys lists the ids that are key frames.
std::vector<FrameMark> queueOf(int32_t first, int32_t last, std::vector<int32_t> keys) {
    // Ids run without gaps, so an id minus first is its position in the queue.
    std::vector<FrameMark> q;
    for (int32_t id = first; id <= last; ++id)
        q.push_back({id, std::find(keys.begin(), keys.end(), id) != keys.end()});
    return q;
}

// lost goes in and lostAfter must come out. An empty takesId means that no frame may be chosen.
struct ChoiceRow {
    std::string name;
    std::vector<FrameMark> queue;
    int32_t lastSent;
    bool lost;
    std::optional<int32_t> takesId;
    bool lostAfter;
};

class FrameChoiceTable : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(FrameChoiceTable, PicksTheFrameTheRuleNames) {
    const auto& row = GetParam();
    const auto choice = chooseFrame(row.queue, row.lastSent, row.lost);
    if (row.takesId) {
        ASSERT_TRUE(choice.index);
        // The choice is a position in the queue, not an id, so it is looked up before comparing.
        EXPECT_EQ(row.queue[*choice.index].id, *row.takesId);
    } else {
        EXPECT_FALSE(choice.index);
    }
    EXPECT_EQ(choice.lost, row.lostAfter);
}

// After frame 4, a newest id of 9 is five behind and the sender goes on with 5; a newest id of 10
// is six behind and it becomes lost. A lost sender takes the newest key among the last three, here
// 8 to 10, so keys 2 and 7 are ignored. With just three frames queued it looks at the last one
// alone, so key 1 in 0 to 2 does not end the loss.
INSTANTIATE_TEST_SUITE_P(
    Rows, FrameChoiceTable,
    ::testing::Values(
        ChoiceRow{"EmptyQueue", {}, 3, false, std::nullopt, false},
        ChoiceRow{"EmptyQueueWhileLost", {}, -1, true, std::nullopt, true},
        ChoiceRow{"NothingNew", queueOf(0, 4, {}), 4, false, std::nullopt, false},
        ChoiceRow{"OlderThanSent", queueOf(0, 2, {}), 7, false, std::nullopt, false},
        ChoiceRow{"NewestIsNext", queueOf(0, 5, {}), 4, false, 5, false},
        ChoiceRow{"FiveBehindKeepsUp", queueOf(0, 9, {}), 4, false, 5, false},
        ChoiceRow{"SixBehindIsLost", queueOf(0, 10, {}), 4, false, std::nullopt, true},
        ChoiceRow{"LostTakesKeyAmongNewestThree", queueOf(0, 10, {2, 9}), 4, true, 9, false},
        ChoiceRow{"LostTakesNewestKeyFirst", queueOf(0, 10, {8, 10}), 4, true, 10, false},
        ChoiceRow{"LostIgnoresOlderKeys", queueOf(0, 10, {2, 7}), 4, true, std::nullopt, true},
        ChoiceRow{"LostWithThreeLooksAtNewestAlone", queueOf(0, 2, {1}), -1, true, std::nullopt, true},
        ChoiceRow{"LostWithThreeTakesNewestKey", queueOf(0, 2, {2}), -1, true, 2, false},
        ChoiceRow{"FirstFrameOfAStream", queueOf(0, 0, {0}), -1, true, 0, false}),
    testsupport::RowName{});

TEST(FrameQueue, HeadCarriesTypeCountKindSizeAndIds) {
    TFrameQueue queue;
    const std::vector<uint8_t> data{1, 2, 3, 4, 5};
    // Append returns the new frame's id, counted from 0.
    ASSERT_EQ(queue.Append(data, true, 1, 1280, 352), 0);
    ASSERT_EQ(queue.Append(data, false, 1, 1280, 352), 1);
    EXPECT_FALSE(queue.Append({}, true, 0, 1, 1)) << "an empty frame is refused";
    bool lost = false;
    // A last sent id of -1 stands for nothing sent yet, so the next frame is 0.
    const auto key = queue.Next(-1, lost);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->Wire.size(), kFrameHeadSize + data.size());
    const auto head = REncodedFrameHead::read(key->Wire);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Magic_u32, 0x4B575853u);
    EXPECT_EQ(head->FrameType_u8, kFrameTypeKey);
    EXPECT_EQ(head->Count_u8, 0);
    EXPECT_EQ(head->EncodeKind_u8, 1);
    EXPECT_EQ(head->Spare_u8, 0);
    EXPECT_EQ(head->PicWidth_u16, 1280);
    EXPECT_EQ(head->PicHeight_u16, 352);
    // The size covers the head too: 16 + 5 = 21.
    EXPECT_EQ(head->Size_n32, 21);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), key->Wire.begin() + kFrameHeadSize));
    const auto other = queue.Next(0, lost);
    ASSERT_TRUE(other);
    EXPECT_EQ(REncodedFrameHead::read(other->Wire)->FrameType_u8, kFrameTypeOther);
    EXPECT_EQ(REncodedFrameHead::read(other->Wire)->Count_u8, 1);
}

TEST(FrameQueue, CountWrapsAfter255AndIdsGoOn) {
    TFrameQueue queue;
    const std::vector<uint8_t> data{9};
    std::vector<uint8_t> counts;
    // 258 frames go just past the range of the 8-bit count: id 255 carries 255, 256 carries 0 and
    // 257 carries 1. Asking with i - 1 returns the frame just appended.
    for (int i = 0; i < 258; ++i) {
        const auto id = queue.Append(data, false, 0, 16, 16);
        ASSERT_EQ(id, i);
        bool lost = false;
        const auto frame = queue.Next(i - 1, lost);
        ASSERT_TRUE(frame);
        counts.push_back(REncodedFrameHead::read(frame->Wire)->Count_u8);
    }
    EXPECT_EQ(counts[255], 255);
    EXPECT_EQ(counts[256], 0);
    EXPECT_EQ(counts[257], 1);
    // Nothing was trimmed here, so Append itself has to keep the queue within its limit.
    EXPECT_LE(queue.Size(), kMaxQueuedFrames);
}

TEST(FrameQueue, TrimKeepsWhatASenderStillNeedsAndAFrameOutlivesTheQueue) {
    TFrameQueue queue;
    for (int i = 0; i < 8; ++i) queue.Append(std::vector<uint8_t>(100, static_cast<uint8_t>(i)), i == 0, 0, 16, 16);
    bool lost = false;
    // Frame 7 is the newest and five ahead of 2, still close enough to get frame 3 without
    // becoming lost.
    const SharedFrame held = queue.Next(2, lost);  // a sender in the middle of sending frame 3
    ASSERT_TRUE(held);
    // Ids 0 to 4 go, among them the held 3, and 5 to 7 stay. The return value is the number
    // removed.
    EXPECT_EQ(queue.TrimBelow(5), 5u);
    EXPECT_EQ(queue.Size(), 3u);
    // Without a lower bound the queue is emptied.
    EXPECT_EQ(queue.TrimBelow(std::nullopt), 3u);
    EXPECT_EQ(held->Id_n32, 3);
    // Offset 99 is the last of the 100 data bytes, each filled with the frame's id. The shared
    // pointer keeps them alive after the queue let go.
    EXPECT_EQ(held->Wire[kFrameHeadSize + 99], 3) << "the held frame is still whole";
}

TEST(FrameHead, ReadRefusesWrongMagicAndShortData) {
    std::vector<uint8_t> bytes;
    REncodedFrameHead{}.writeTo(bytes);
    EXPECT_TRUE(REncodedFrameHead::read(bytes));
    // One byte short of the 16-byte head.
    EXPECT_FALSE(REncodedFrameHead::read(std::span(bytes).first(15)));
    // Flipping one bit of the first byte spoils the magic while the length stays right, so the two
    // refusals are tested apart.
    bytes[0] ^= 1;
    EXPECT_FALSE(REncodedFrameHead::read(bytes));
}

}  // namespace
