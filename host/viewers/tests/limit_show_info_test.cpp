/*
 * Checks how a flag and a rectangle are stored as a 20-byte record: first the encoding alone, then
 * reading, then writing. The read cases use bytes built by hand, so they do not depend on the
 * encoder; the round trip then joins writer and reader. Each test that touches files makes its own
 * ScratchDir and asks limitShowInfoPath for the place below it.
 */
#include "host/viewers/geometry/limit_show_info.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/viewers/tests/monitor_layouts.h"
#include "testsupport/scratch.h"

namespace viewers {
namespace {

// Stream buffer iterators take the bytes raw, without skipping whitespace, and binary mode
// prevents newline translation.
std::vector<uint8_t> fileBytes(const std::filesystem::path& file) {
    std::ifstream in{file, std::ios::binary};
    return {std::istreambuf_iterator<char>(in), {}};
}

// The folder is made first, since ofstream creates only the file.
void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out{file, std::ios::binary | std::ios::trunc};
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

TEST(LimitShowInfoRecord, WritesTwentyLittleEndianBytes) {
    // -1920 is 0xFFFFF880, stored low byte first. The four different bytes of 0x01020304 would
    // show any wrong order.
    const auto bytes = encodeLimitShowInfo({true, {-1920, 2, 0x01020304, -1}});
    const std::array<uint8_t, 20> expected{
        1,    0,    0,    0,     // flag, padding
        0x80, 0xF8, 0xFF, 0xFF,  // left
        2,    0,    0,    0,     // top
        4,    3,    2,    1,     // right
        0xFF, 0xFF, 0xFF, 0xFF,  // bottom
    };
    EXPECT_EQ(bytes, expected);
}

struct ReadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::optional<RLimitShowInfo> read;
};

class LimitFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LimitFileRead, GivesRecordOrNothing) {
    testsupport::ScratchDir dir;
    const auto file = limitShowInfoPath(dir.path());
    writeBytes(file, GetParam().bytes);
    EXPECT_EQ(readLimitShowInfo(file), GetParam().read);
}

// Holds the rectangle 10, 20, 0x0780 = 1920, 0x0438 = 1080. A size below 20 cuts the record short,
// a larger one appends 0xEE bytes.
std::vector<uint8_t> record(uint8_t flag, uint8_t padding, size_t size = 20) {
    std::vector<uint8_t> b{flag, padding, padding, padding, 10, 0, 0,    0, 20, 0,
                           0,    0,       0x80,    7,       0,  0, 0x38, 4, 0,  0};
    b.resize(size, 0xEE);
    return b;
}

// Only the first byte decides the flag: 7 reads as on, and 0 stays off even with 0xAB in the
// padding. 19 bytes give nothing, while 32 are accepted and the last 12 ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, LimitFileRead,
    ::testing::Values(
        ReadCase{"On", record(1, 0), RLimitShowInfo{true, {10, 20, 1920, 1080}}},
        ReadCase{"Off", record(0, 0), RLimitShowInfo{false, {10, 20, 1920, 1080}}},
        ReadCase{"AnyNonZeroFlagIsOn", record(7, 0), RLimitShowInfo{true, {10, 20, 1920, 1080}}},
        ReadCase{"PaddingIgnored", record(0, 0xAB), RLimitShowInfo{false, {10, 20, 1920, 1080}}},
        ReadCase{"LongerFileReadAsFarAsRecord", record(1, 0, 32),
                 RLimitShowInfo{true, {10, 20, 1920, 1080}}},
        ReadCase{"Empty", {}, std::nullopt}, ReadCase{"FlagOnly", record(1, 0, 1), std::nullopt},
        ReadCase{"OneByteShort", record(1, 0, 19), std::nullopt}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(LimitFileRead, MissingFileGivesNothing) {
    testsupport::ScratchDir dir;
    EXPECT_EQ(readLimitShowInfo(limitShowInfoPath(dir.path())), std::nullopt);
}

TEST(LimitFileWrite, RoundTripCreatesFolderAndKeepsPreviousAsBackup) {
    testsupport::ScratchDir dir;
    const auto file = limitShowInfoPath(dir.path());
    const RLimitShowInfo first{true, {0, 0, 3840, 2160}};
    const RLimitShowInfo second{false, {-100, 5, 100, 7}};
    ASSERT_TRUE(writeLimitShowInfo(file, first));
    ASSERT_TRUE(writeLimitShowInfo(file, second));
    EXPECT_EQ(readLimitShowInfo(file), second);
    auto backup = file;
    // Appends to the full file name; the existing extension stays.
    backup += ".bak";
    EXPECT_EQ(readLimitShowInfo(backup), first);
    const auto encoded = encodeLimitShowInfo(second);
    // The reader ignores extra bytes at the end, so only this comparison proves that the file
    // holds exactly the record.
    EXPECT_EQ(fileBytes(file), std::vector<uint8_t>(encoded.begin(), encoded.end()));
}

// The failure has to come back as false; an exception would fail the test.
TEST(LimitFileWrite, FailsWhereFolderCannotBeMade) {
    testsupport::ScratchDir dir;
    writeBytes(dir.path() / "System", {1});  // a file where the folder belongs
    EXPECT_FALSE(writeLimitShowInfo(limitShowInfoPath(dir.path()), {true, {0, 0, 1, 1}}));
}

}  // namespace
}  // namespace viewers
