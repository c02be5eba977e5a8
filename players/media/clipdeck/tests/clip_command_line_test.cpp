/*
 * Feeds parseClipCommandLine a table of lines and compares every field of those it takes. The rows
 * cover the switches, the volume's limits, the sign and range of the user data, and the reasons
 * for refusing a line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "players/media/clipdeck/clip_command_line.h"
#include "testsupport/scratch.h"

namespace clipdeck {
namespace {

// Refused rows stop after taken; the remaining members are then zero and are not compared.
struct LineRow {
    const char* name;
    const char* line;  // "@" stands for an existing media file
    bool taken;
    uint64_t window;
    bool useHw, sound;
    uint8_t volume;
    uint64_t viewer, userData;
};

TEST(ClipCommandLine, TakesTheProxysEightFields) {
    testsupport::ScratchDir dir;
    // The blank in the name shows that a path with a blank stays whole inside its field.
    const auto file = dir.path() / "clip one.mp4";
    // The parser asks for a regular file and does not open it, so one byte will do.
    std::ofstream(file) << "x";
    // 2147483648 is one above the largest signed 32-bit number, so that user data reads as 0.
    const LineRow rows[] = {
        {"the proxy's line", "qvrPlayer_3;12582913;@;1;1;80;7;42;", true, 12582913, true, true, 80, 7, 42},
        {"no hardware, no sound", "qvrPlayer_3;5;@;0;0;0;7;42;", true, 5, false, false, 0, 7, 42},
        {"UseHW other than 1", "qvrPlayer_3;5;@;2;x;0;7;42;", true, 5, false, true, 0, 7, 42},
        {"volume 100 is the most", "qvrPlayer_3;5;@;1;1;100;7;42;", true, 5, true, true, 100, 7, 42},
        {"volume 300 is 100, not 44", "qvrPlayer_3;5;@;1;1;300;7;42;", true, 5, true, true, 100, 7, 42},
        {"negative volume is 0", "qvrPlayer_3;5;@;1;1;-1;7;42;", true, 5, true, true, 0, 7, 42},
        {"volume not a number", "qvrPlayer_3;5;@;1;1;loud;7;42;", true, 5, true, true, 0, 7, 42},
        {"user data widened with its sign", "qvrPlayer_3;5;@;1;1;1;7;-2;", true, 5, true, true, 1, 7,
         0xFFFFFFFFFFFFFFFEull},
        {"user data beyond 32 bits", "qvrPlayer_3;5;@;1;1;1;7;2147483648;", true, 5, true, true, 1, 7, 0},
        {"largest window id", "qvrPlayer_3;18446744073709551615;@;1;1;1;7;1;", true, UINT64_MAX, true, true, 1, 7,
         1},
        {"empty caption", ";5;@;1;1;1;7;1;", false},
        {"user data without ';'", "qvrPlayer_3;5;@;1;1;1;7;1", false},
        {"missing field", "qvrPlayer_3;5;@;1;1;1;7;", false},
        {"window 0", "qvrPlayer_3;0;@;1;1;1;7;1;", false},
        {"window not a number", "qvrPlayer_3;win;@;1;1;1;7;1;", false},
        {"missing file", "qvrPlayer_3;5;/nowhere/clip.mp4;1;1;1;7;1;", false},
        {"empty file", "qvrPlayer_3;5;;1;1;1;7;1;", false},
        {"empty line", "", false},
    };
    for (const LineRow& row : rows) {
        std::string line = row.line;
        // Rows without "@" keep their line as written, which is how the missing and the empty file
        // get through to the parser.
        if (const size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, file.string());
        const auto args = parseClipCommandLine(line);
        ASSERT_EQ(args.has_value(), row.taken) << row.name;
        // A line refused as expected has no fields to compare.
        if (!args) continue;
        EXPECT_EQ(args->caption, "qvrPlayer_3") << row.name;
        EXPECT_EQ(args->PlayWindowHandle_uim, row.window) << row.name;
        EXPECT_EQ(args->MediaFileName_s16m, file.string()) << row.name;
        EXPECT_EQ(args->UseHW_b8m, row.useHw) << row.name;
        EXPECT_EQ(args->Sound_b8m, row.sound) << row.name;
        EXPECT_EQ(args->Volume_u8m, row.volume) << row.name;
        EXPECT_EQ(args->ViewerID_u64m, row.viewer) << row.name;
        EXPECT_EQ(args->UserData_u64m, row.userData) << row.name;
    }
}

}  // namespace
}  // namespace clipdeck
