// A pool holder's states and its no-time value.
#include <gtest/gtest.h>

#include <limits>

#include "players/media/engine/frame_info.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace mediaengine {
namespace {

// Takes one TFrameInfo from new to filled to Unref. A new holder is idle and a filled one is not;
// no time is stored as the smallest int64, the same value as FFmpeg's AV_NOPTS_VALUE, and Unref
// brings it back.
TEST(FrameInfo, StartsIdleWithoutTimeAndUnrefForgetsTime) {
    TFrameInfo holder;
    ASSERT_NE(holder.Frame_prp(), nullptr);
    EXPECT_TRUE(holder.Idling());
    EXPECT_EQ(holder.Pts_n64m, std::numeric_limits<int64_t>::min());
    holder.Frame_prm->pts = 1234;
    holder.Pts_n64m = 1234;
    holder.Valid_b8m = true;
    EXPECT_FALSE(holder.Idling());
    EXPECT_EQ(holder.Pts_n64p(), 1234);
    holder.Unref();
    EXPECT_EQ(holder.Pts_n64m, TFrameInfo::kNoTime);
    EXPECT_EQ(holder.Pts_n64p(), AV_NOPTS_VALUE);
}

}  // namespace
}  // namespace mediaengine
