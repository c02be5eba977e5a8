/*
 * Checks zoomAfterStep() against a table of zoom, step and upper limit.
 */
#include "players/office/docplayer/office_zoom.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using docplayer::zoomAfterStep;

struct ZoomCase {
    int current, step, max, expected;
};

TEST(OfficeZoom, StepsClampAndSnapToHundred) {
    // Results stay between 10 and max, and sums from 81 to 119 become 100. The last row's sum, 500
    // + INT_MAX, does not fit an int, so plain int addition would overflow before the clamp.
    const ZoomCase cases[] = {
        {100, -15, 500, 100},   // 85: within 19
        {100, -20, 500, 80},    // 80 stays
        {100, -19, 500, 100},   // 81, the farthest that snaps
        {100, 19, 500, 100},    // 119
        {100, 20, 500, 120},    // 120 stays
        {490, 20, 500, 500},    // 510 -> 500 for text
        {390, 20, 400, 400},    // 410 -> 400 for a workbook
        {400, 0, 400, 400},
        {20, -15, 500, 10},     // below the floor
        {10, INT_MIN, 500, 10},
        {500, INT_MAX, 500, 500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zoomAfterStep(c.current, c.step, c.max), c.expected) << c.current << " + " << c.step;
}

}  // namespace
