#include "host/core/devices/pointer_idle.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct MoveCase {
    const char* name;
    common::TPoint from, to;
    bool still;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class PointerMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PointerMove, CountsAsStillOnlyWithinFivePixelsOnBothAxes) {
    const MoveCase c = GetParam();
    PointerIdle idle(c.from);
    const auto step = idle.tick(c.to);
    EXPECT_EQ(step.still, c.still);
    EXPECT_EQ(idle.MouseStaticCount_u32p(), c.still ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PointerMove,
    ::testing::Values(MoveCase{"SamePoint", {100, 100}, {100, 100}, true},
                      MoveCase{"FiveBothWays", {100, 100}, {105, 95}, true},
                      MoveCase{"SixAlongX", {100, 100}, {106, 100}, false},
                      MoveCase{"SixAlongY", {100, 100}, {100, 94}, false},
                      MoveCase{"SweptAlongXOnly", {100, 100}, {900, 100}, false},
                      MoveCase{"SweptAlongYOnly", {100, 100}, {100, 1000}, false},
                      MoveCase{"AcrossTheWholeRange", {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, false},
                      MoveCase{"NegativeDesktop", {-1920, -5}, {-1915, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointerIdle, HidesTheSignOnTheEleventhStillTickAndAMoveStartsAgain) {
    PointerIdle idle({10, 10});
    for (int tick = 1; tick <= 10; ++tick) ASSERT_FALSE(idle.tick({10, 10}).hideSign) << tick;
    EXPECT_TRUE(idle.tick({10, 10}).hideSign);
    EXPECT_EQ(idle.MouseStaticCount_u32p(), 0u);
    for (int tick = 1; tick <= 10; ++tick) ASSERT_FALSE(idle.tick({10, 10}).hideSign) << tick;
    EXPECT_FALSE(idle.tick({50, 10}).hideSign) << "moved on the eleventh";
    for (int tick = 1; tick <= 10; ++tick) ASSERT_FALSE(idle.tick({50, 10}).hideSign) << tick;
    EXPECT_TRUE(idle.tick({50, 10}).hideSign);
}

}  // namespace
