#include "platform/cursor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each case runs in its own process, so the display is first looked for here.
TEST(Cursor, WithoutADisplayNeitherPlacesNorKeepsThePointer) {
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(platform::setCursorPos(10, 10));
    EXPECT_FALSE(platform::keepCursorInside({0, 0, 100, 100}));
}

TEST(Cursor, AnEmptyRectangleKeepsNothing) {
    EXPECT_FALSE(platform::keepCursorInside({50, 50, 50, 80}));
    EXPECT_FALSE(platform::keepCursorInside({50, 50, 40, 80}));
}

}  // namespace
