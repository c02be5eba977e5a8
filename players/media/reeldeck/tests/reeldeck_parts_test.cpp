/*
 * Checks the parts of reeldeck that need neither a host nor a decoder: command line, colour
 * tables, bitmap bytes, information text and the pair of output files. Most tests walk a table of
 * rows and print the row's name or value when an expectation fails. The bitmap tests build padded
 * planar pictures in memory with TwoFields, pass them to makeBitmap and read the resulting file
 * bytes back by offset. Tests that need real files make them in a scratch folder of their own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/files.h"
#include "players/media/reeldeck/reeldeck_command_line.h"
#include "players/media/reeldeck/thumbnail_bitmap.h"
#include "players/media/reeldeck/thumbnail_maker.h"
#include "testsupport/scratch.h"

namespace reeldeck {
namespace {
namespace fs = std::filesystem;

// One command line and what the parser should make of it. Refused rows carry a null caption, which
// is not read because the loop moves on before comparing.
struct LineRow {
    const char* name;
    const char* line;  // "@" stands for the existing video file
    bool taken;
    const char* caption;
};

// Lets the table name the video before its scratch path is known. Only the first '@' is replaced;
// a line without one comes back as it is.
std::string expand(std::string line, const fs::path& file) {
    const size_t at = line.find('@');
    if (at != std::string::npos) line.replace(at, 1, file.string());
    return line;
}

TEST(ReeldeckCommandLine, TakesTheHostsFieldsOnly) {
    testsupport::ScratchDir dir;
    // The blank in the name shows that only semicolons split the line.
    const fs::path video = dir.path() / "clip one.mp4";
    // The parser looks on the disk, so the file has to exist; its content does not matter.
    std::ofstream(video) << "x";
    fs::create_directory(dir.path() / "folder.mp4");
    const LineRow rows[] = {
        {"host line", ";kwxThumb;@;", true, "kwxThumb"},
        {"program path before", "\"/opt/Bin/Ruqo/reeldeck\" ;kwxThumb;@;", true, "kwxThumb"},
        {"empty caption", ";;@;", true, ""},
        {"no last separator", ";kwxThumb;@", false, nullptr},
        {"no file field", ";kwxThumb;", false, nullptr},
        {"no separator at all", "kwxThumb", false, nullptr},
        {"empty line", "", false, nullptr},
        {"empty file", ";kwxThumb;;", false, nullptr},
        {"missing file", ";kwxThumb;/nowhere/clip.mp4;", false, nullptr},
    };
    for (const LineRow& row : rows) {
        const auto args = parseReeldeckCommandLine(expand(row.line, video));
        ASSERT_EQ(args.has_value(), row.taken) << row.name;
        if (!args) continue;
        EXPECT_EQ(args->caption, row.caption) << row.name;
        EXPECT_EQ(args->videoFile, video) << row.name;
    }
    // A folder exists but is not a regular file, so its video-like name must not get it through.
    EXPECT_FALSE(parseReeldeckCommandLine(";kwxThumb;" + (dir.path() / "folder.mp4").string() + ";"));
}

TEST(ReeldeckColourTables, RoundHalvesToEven) {
    const ColourTables& t = colourTables();
    // Entry 0 is k * -128: 1.370705 * -128 = -175.45 gives -175, and 1.732446 * -128 = -221.75
    // gives -222.
    EXPECT_EQ(t.TR[0], -175);
    EXPECT_EQ(t.TGU[0], -89);
    EXPECT_EQ(t.TGV[0], -90);
    EXPECT_EQ(t.TB[0], -222);
    EXPECT_EQ(t.TR[128], 0);
    EXPECT_EQ(t.TGU[128], 0);
    EXPECT_EQ(t.TGV[128], 0);
    EXPECT_EQ(t.TB[128], 0);
    // 0.703125 x 32 is exactly 22.5: rounding away from zero would give 23.
    EXPECT_EQ(t.TGV[160], 22);
    // The same tie on the negative side: -22.5 goes to the even -22, not to -23.
    EXPECT_EQ(t.TGV[96], -22);
    EXPECT_EQ(t.TR[255], 174);
    EXPECT_EQ(t.TB[255], 220);
}

// A picture of two flat fields, top and bottom, each plane padded past its width.
struct TwoFields {
    // Width and height must be even, as the chroma planes take exact halves. The picture points
    // into this object's own vectors, so a copy would still refer to the original's storage.
    TwoFields(int32_t width, int32_t height, int32_t pad, const uint8_t top[3], const uint8_t bottom[3]) {
        picture.width = width;
        picture.height = height;
        const int32_t widths[3] = {width, width / 2, width / 2};
        const int32_t heights[3] = {height, height / 2, height / 2};
        for (int p = 0; p < 3; ++p) {
            picture.lineSize[p] = widths[p] + pad;
            // The filler stays in the padding only. A reader that uses the width as line size runs
            // into 0xEE and shows a wrong colour.
            planes[p].assign(static_cast<size_t>(picture.lineSize[p]) * heights[p], 0xEE);
            for (int32_t r = 0; r < heights[p]; ++r)
                for (int32_t i = 0; i < widths[p]; ++i)
                    planes[p][r * picture.lineSize[p] + i] = r < heights[p] / 2 ? top[p] : bottom[p];
            picture.planes[p] = planes[p].data();
        }
    }
    std::vector<uint8_t> planes[3];
    PlanarPicture picture;
};

// The top byte is widened to unsigned before its shift, since a byte of 128 or more moved up 24
// bits does not fit a signed int.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// yuv is in plane order (luma, Cb, Cr), bgr in the order of the bytes in the file.
struct FieldRow {
    const char* name;
    uint8_t yuv[3];
    uint8_t bgr[3];
};

// Row "mixed" by hand: blue is 128 + TB[100] = 128 - 49 = 79, green is 128 - TGU[100] - TGV[150] =
// 128 + 20 - 15 = 133, and red is 128 + TR[150] = 128 + 30 = 158. In "clamped low" blue would be
// 10 - 222 = -212 and stops at 0.
TEST(ReeldeckBitmap, FlatFieldsGiveTheTablesColoursBottomRowFirst) {
    const FieldRow rows[] = {
        {"grey", {128, 128, 128}, {128, 128, 128}},
        {"mixed", {128, 100, 150}, {79, 133, 158}},
        {"clamped low", {10, 0, 0}, {0, 189, 0}},
        {"clamped high", {250, 255, 255}, {255, 72, 255}},
    };
    // Neutral chroma adds nothing, so luma 16 comes out as the bytes 16, 16, 16; the range is not
    // stretched to 0.
    const uint8_t black[3] = {16, 128, 128};
    for (const FieldRow& row : rows) {
        // The coloured field is the picture's top half: the file's last rows.
        TwoFields fields(6, 4, 10, row.yuv, black);
        const std::vector<uint8_t> file = makeBitmap(fields.picture);
        const size_t rowBytes = 20;  // 18 rounded up to 4
        ASSERT_EQ(file.size(), 54 + rowBytes * 4) << row.name;
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 6; ++i) {
                const uint8_t* pixel = &file[54 + r * rowBytes + 3 * i];
                // File rows 0 and 1 hold the lower half of the picture, rows 2 and 3 the upper
                // half.
                const bool top = r >= 2;
                const uint8_t want[3] = {top ? row.bgr[0] : uint8_t{16}, top ? row.bgr[1] : uint8_t{16},
                                         top ? row.bgr[2] : uint8_t{16}};
                EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 3), std::vector<uint8_t>(want, want + 3))
                    << row.name << " file row " << r << " column " << i;
            }
        // Row padding stays zero.
        EXPECT_EQ(file[54 + 18], 0) << row.name;
        EXPECT_EQ(file[54 + 19], 0) << row.name;
    }
}

TEST(ReeldeckBitmap, HeadsAsTheListsReadThem) {
    const uint8_t grey[3] = {128, 128, 128};
    TwoFields fields(192, 128, 0, grey, grey);
    const std::vector<uint8_t> file = makeBitmap(fields.picture);
    // A row is 192 * 3 = 576 bytes and needs no padding; 576 * 128 = 73728, and the 54 head bytes
    // make 73782.
    ASSERT_EQ(file.size(), 73782u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), 73782u);
    EXPECT_EQ(le32(file, 6), 0u);
    EXPECT_EQ(le32(file, 10), 54u);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 18), 192u);
    EXPECT_EQ(le32(file, 22), 128u);
    EXPECT_EQ(file[26] | file[27] << 8, 1);
    EXPECT_EQ(file[28] | file[29] << 8, 24);
    EXPECT_EQ(le32(file, 30), 0u);
    EXPECT_EQ(le32(file, 34), 73728u);
    // The resolution and palette fields of the information head all stay zero.
    for (size_t at = 38; at < 54; ++at) EXPECT_EQ(file[at], 0) << at;
    // A default picture has size 0 and null planes, either of which is enough for an empty result.
    PlanarPicture empty;
    EXPECT_TRUE(makeBitmap(empty).empty());
}

// Decoders pad a 176-pixel line to 192 bytes: read packed, a vertical bar would lean.
TEST(ReeldeckBitmap, PaddedLinesKeepAVerticalBarVertical) {
    const int32_t width = 176, height = 128, pad = 16;
    const uint8_t grey[3] = {16, 128, 128};
    TwoFields fields(width, height, pad, grey, grey);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t i = 80; i < 96; ++i) fields.planes[0][r * (width + pad) + i] = 235;
    const std::vector<uint8_t> file = makeBitmap(fields.picture);
    const size_t rowBytes = bitmapRowBytes(width);
    // Column 88 lies inside the bar (80 to 95) and column 40 well outside. A packed read would
    // move the bar by the 16 padding bytes, its full width, with each row. Looking at the blue
    // byte is enough, because neutral chroma makes all three bytes equal to luma.
    for (int32_t r = 0; r < height; ++r) {
        EXPECT_EQ(file[54 + r * rowBytes + 3 * 88], 235) << "bar missing in file row " << r;
        EXPECT_EQ(file[54 + r * rowBytes + 3 * 40], 16) << "bar leaked in file row " << r;
    }
}

struct InfoRow {
    VideoFacts facts;
    const char16_t* text;
};

// Hours wrap after two digits: 100 h ends in "00". 59999 ms shows 59 s because the division cuts
// off. INT64_MAX ms is 2562047788015 whole hours, hence "15", and no step on the way overflows.
TEST(ReeldeckInfoText, LastTwoDigitsOfEachTimeField) {
    const InfoRow rows[] = {
        {{3723000, 1920, 1080, 25}, u"01:02:03 1920x1080 25fps"},
        {{0, 176, 144, 30}, u"00:00:00 176x144 30fps"},
        {{59999, 320, 240, 25}, u"00:00:59 320x240 25fps"},
        {{100LL * 3600000 + 5 * 60000, 64, 48, 0}, u"00:05:00 64x48 0fps"},
        {{INT64_MAX, 1, 1, 1}, u"15:12:55 1x1 1fps"},
    };
    for (const InfoRow& row : rows) EXPECT_EQ(infoText(row.facts), row.text) << row.facts.durationMs;
    // The low byte comes first, and a character above 127 remains one unit of two bytes.
    EXPECT_EQ(utf16leBytes(u"1x\u00DC"), (std::vector<uint8_t>{'1', 0, 'x', 0, 0xDC, 0}));
}

TEST(ReeldeckFiles, AFailureLeavesNeitherFile) {
    testsupport::ScratchDir dir;
    const uint8_t grey[3] = {128, 128, 128};
    TwoFields fields(4, 4, 0, grey, grey);
    // No companion folder: nothing can be written.
    const ThumbnailPaths missing = thumbnailPaths(dir.path() / "clip.mp4");
    EXPECT_EQ(missing.text, dir.path() / "Ext" / "clip.mp4.txt");
    EXPECT_EQ(missing.bitmap, dir.path() / "Ext" / "clip.mp4.bmp");
    EXPECT_FALSE(writeThumbnailFiles(missing, u"x", fields.picture));
    // The bitmap cannot replace a folder: the text written first goes again.
    fs::create_directories(missing.bitmap);
    // Creating the bitmap's path as a folder created Ext too, so now the text can be written and
    // only the second step fails.
    EXPECT_FALSE(writeThumbnailFiles(missing, u"x", fields.picture));
    EXPECT_FALSE(fs::exists(missing.text));
    // Takes away just the folder in the bitmap's place; Ext stays for the run that succeeds.
    fs::remove(missing.bitmap);
    ASSERT_TRUE(writeThumbnailFiles(missing, u"ab", fields.picture));
    // Two characters of two bytes each. The bitmap below has four rows of 4 * 3 = 12 bytes without
    // padding.
    EXPECT_EQ(fs::file_size(missing.text), 4u);
    EXPECT_EQ(fs::file_size(missing.bitmap), 54u + 12 * 4);
}

}  // namespace
}  // namespace reeldeck
