/*
 * Checks command line parsing, window placement and the joining of arguments as pure functions,
 * with no window or host. Parsing and placement are driven by tables whose row names become the
 * test names, so a name must be unique in its table and hold only letters, digits and underscores.
 */
#include "players/small/helperbase/helper_command_line.h"

#include <gtest/gtest.h>

#include <climits>

namespace helper {
namespace {

// A row that expects a refusal stops at valid; the defaults after it are never compared.
struct LineCase {
    const char* name;
    const char* line;
    ECityField city;
    bool valid;
    uint8_t opacity = 0;
    int32_t x = 0, y = 0;
    common::TRect limit{};
    const char* cityText = "";
};

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, ParsesAsTheHostWritesIt) {
    const auto& c = GetParam();
    const auto args = parseHelperCommandLine(c.line, c.city);
    ASSERT_EQ(args.has_value(), c.valid) << c.line;
    // A refused line has no value, so reading the fields below would be undefined.
    if (!c.valid) return;
    EXPECT_EQ(args->opacity, c.opacity);
    EXPECT_EQ(args->position.X, c.x);
    EXPECT_EQ(args->position.Y, c.y);
    EXPECT_EQ(args->limit, c.limit);
    EXPECT_EQ(args->city, c.cityText);
}

const common::TRect kWall{0, 0, 3840, 2160};

// The refusals fail at different steps. 4294967296 and -1000000000000 fit 64 bits and are stopped
// by the 32-bit range. In "wrong_separator" X runs to the first comma and reads "0;0;0", which is
// no number. In "weather_without_city_field" 200 is taken as the city and "100,40" as an opacity
// that falls back to 255; X then reads 0, and Y fails on "0,3840,2160".
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    ::testing::Values(
        LineCase{"clock_first_start", ";120;2147483646,2147483646;0,0,3840,2160;", ECityField::Without, true, 120,
                 kPositionNotSet, kPositionNotSet, kWall},
        LineCase{"path_before_is_ignored", "/x/digitalclock ;7;-5,9;0,0,3840,2160;", ECityField::Without, true, 7,
                 -5, 9, kWall},
        LineCase{"weather_with_city", ";北京;200;100,40;0,0,3840,2160;", ECityField::With, true, 200, 100, 40, kWall,
                 "北京"},
        LineCase{"empty_city", ";;200;100,40;0,0,3840,2160;", ECityField::With, true, 200, 100, 40, kWall, ""},
        LineCase{"opacity_not_a_number", ";abc;1,2;0,0,3840,2160;", ECityField::Without, true, 255, 1, 2, kWall},
        LineCase{"opacity_keeps_low_byte", ";300;1,2;0,0,3840,2160;", ECityField::Without, true, 44, 1, 2, kWall},
        LineCase{"largest_coordinate", ";1;2147483646,-2147483648;0,0,3840,2160;", ECityField::Without, true, 1,
                 INT_MAX - 1, INT_MIN, kWall},
        LineCase{"int_max_refused", ";1;2147483647,0;0,0,3840,2160;", ECityField::Without, false},
        LineCase{"past_32_bits", ";1;0,0;0,0,3840,4294967296;", ECityField::Without, false},
        LineCase{"below_32_bits", ";1;-2147483649,0;0,0,3840,2160;", ECityField::Without, false},
        LineCase{"huge_negative", ";1;-1000000000000,0;0,0,3840,2160;", ECityField::Without, false},
        LineCase{"not_an_integer", ";1;1e300,0;0,0,3840,2160;", ECityField::Without, false},
        LineCase{"nan", ";1;NaN,0;0,0,3840,2160;", ECityField::Without, false},
        LineCase{"empty_number", ";1;,0;0,0,3840,2160;", ECityField::Without, false},
        LineCase{"last_separator_missing", ";1;0,0;0,0,3840,2160", ECityField::Without, false},
        LineCase{"wrong_separator", ";1;0;0;0,0,3840,2160;", ECityField::Without, false},
        LineCase{"no_first_separator", "120;0,0;0,0,1,1;", ECityField::Without, false},
        LineCase{"weather_without_city_field", ";200;100,40;0,0,3840,2160;", ECityField::With, false},
        LineCase{"empty", "", ECityField::Without, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
    const char* name;
    common::TPoint wanted;
    int32_t width, height;
    common::TPoint placed;
};

class Placement : public ::testing::TestWithParam<PlaceCase> {};

// The limit and the desktop differ on purpose: a set position must follow the limit, and the
// default place must follow the desktop.
TEST_P(Placement, StaysInsideTheLimitOrTakesTheDefault) {
    const auto& c = GetParam();
    const common::TRect limit{0, 0, 1920, 1080};
    const common::TRect desktop{-100, 50, 3840, 2160};
    const auto at = placeHelperWindow(c.wanted, limit, c.width, c.height, desktop, 488);
    EXPECT_EQ(at.X, c.placed.X);
    EXPECT_EQ(at.Y, c.placed.Y);
}

// A 1900 wide window at X 100 would end at 2000, so it moves to 1920 - 1900 = 20. The default
// place is X 3840 - 300 - 16 = 3524 and Y 50 + 488 = 538. "just_below_not_set" counts as a real
// position, and its right edge passes the 32-bit range, so it reaches 1620 only with the 64-bit
// sum.
INSTANTIATE_TEST_SUITE_P(
    Places, Placement,
    ::testing::Values(PlaceCase{"inside", {100, 200}, 300, 200, {100, 200}},
                      PlaceCase{"wide_window_pulled_left", {100, 200}, 1900, 200, {20, 200}},
                      PlaceCase{"right_edge_exactly", {1620, 880}, 300, 200, {1620, 880}},
                      PlaceCase{"one_past_both_edges", {1621, 881}, 300, 200, {1620, 880}},
                      PlaceCase{"left_and_top_not_enforced", {-500, -400}, 300, 200, {-500, -400}},
                      PlaceCase{"x_not_set", {kPositionNotSet, 10}, 300, 200, {3840 - 300 - 16, 50 + 488}},
                      PlaceCase{"y_not_set", {10, kPositionNotSet}, 300, 200, {3840 - 300 - 16, 50 + 488}},
                      PlaceCase{"just_below_not_set", {kPositionNotSet - 1, 0}, 300, 200, {1620, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The city was split at its blank into two arguments; joining them with one blank restores it.
// With the program name alone the line is empty.
TEST(CommandLineOf, JoinsTheArgumentsAfterTheProgram) {
    char a0[] = "prog", a1[] = ";北京", a2[] = "西;1;2,3;4,5,6,7;";
    char* argv[] = {a0, a1, a2, nullptr};
    EXPECT_EQ(commandLineOf(3, argv), ";北京 西;1;2,3;4,5,6,7;");
    EXPECT_EQ(commandLineOf(1, argv), "");
}

}  // namespace
}  // namespace helper
