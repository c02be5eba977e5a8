// A remote view's frame queue: a peer that cannot keep up loses the queued
// frames and the range asks for a key frame to resume on.
#include "controlserver/preview/range_encoder.h"

#include <gtest/gtest.h>

#include "controlserver/tests/media_standin.h"
#include "host/core/tests/depot_rig.h"

using namespace controlserver;

namespace {

TEST(RangeQueue, APeerThatFallsTwoSecondsBehindResumesAtAKeyFrame) {
    depotrig::ConnectorPair pair;
    mediatest::StandinMedia standin(mediatest::Library::None);
    // No sending thread: nothing drains the queue.
    RRangeEncoderInfo range(standin.media(), 9, {1, 2, {0, 0, 64, 64}, pair.connector(), std::vector<uint8_t>(56)},
                            REncoderInfo{});
    for (size_t i = 0; i < 2 * kRangeFps; ++i) range.queueFrame(std::vector<uint8_t>(32, 1));
    EXPECT_FALSE(range.takeKeyFrameRequest());
    range.queueFrame(std::vector<uint8_t>(32, 2));
    EXPECT_TRUE(range.takeKeyFrameRequest());
    EXPECT_FALSE(range.takeKeyFrameRequest());  // asked once
}

TEST(RangeGrant, IsTheRequestHeadTurnedRoundWithTheRangeId) {
    common::ByteWriter w;
    auto head = makeHead(kMainCommand, 553, kComponentMultiConsole, kComponentControlServer, 56);
    head.Value_n32 = 7;
    head.writeTo(w);
    w.u64(0x1111), w.u64(0x2222);
    w.zeros(16);
    const auto grant = rangeGrant(w.take(), 0xABCDEF0012345678ull);
    ASSERT_EQ(grant.size(), 32u);
    const auto back = RMessageHead_Head::read(grant);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SubType_e16, 553);
    EXPECT_EQ(back->Head_r.Size_u32, 32u);
    EXPECT_EQ(back->Sender_e16, kComponentControlServer);
    EXPECT_EQ(back->Recevier_e16, kComponentMultiConsole);
    EXPECT_EQ(back->Value_n32, 7);
    EXPECT_EQ(depotrig::u64At(grant, 24), 0xABCDEF0012345678ull);
}

}  // namespace
