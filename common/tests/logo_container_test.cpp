#include "common/config/logo_container.h"

#include <gtest/gtest.h>

#include <numeric>

#include "common/base/message.h"

namespace {

std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), uint8_t{7});
    return bytes;
}

// Only the PNG signature and image header matter to the loader.
std::vector<uint8_t> pngHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
    png.insert(png.end(), {8, 6, 0, 0, 0});
    return png;
}

std::vector<uint8_t> firstBytes(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(n);
    return bytes;
}

class LogoRoundTrip : public ::testing::TestWithParam<size_t> {};

TEST_P(LogoRoundTrip, GivesThePictureBack) {
    const auto picture = pattern(GetParam());
    const auto file = common::encodeLogo(picture, 0x0123456789ABCDEFull);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), picture.size() + 24);
    const auto back = common::decodeLogo(*file);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, picture);
}

// Sizes around the 8-byte units of the transform, and the limit.
INSTANTIATE_TEST_SUITE_P(Sizes, LogoRoundTrip,
                         ::testing::Values(1, 7, 8, 9, 15, 16, 17, 1000, 1024 * 1024));

TEST(LogoContainer, HidesWholeUnitsAndKeepsTheRestPlain) {
    const auto picture = pattern(13);  // 29 bytes of head and picture: 3 units, 5 plain
    const uint64_t key = 0x1122334455667788ull;
    const auto file = *common::encodeLogo(picture, key);
    const auto plain = *common::encodeLogo(picture, 0);
    ASSERT_EQ(file.size(), 37u);
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ(file[i], plain[i] ^ static_cast<uint8_t>(key >> (8 * (i % 8)))) << i;
    for (size_t i = 24; i < 29; ++i) EXPECT_EQ(file[i], plain[i]) << i;
    common::ByteReader head{plain};
    EXPECT_EQ(head.u32(), kRecordFileMagic);
    EXPECT_EQ(head.u32(), 1u);
    EXPECT_EQ(head.u32(), 37u);
    EXPECT_EQ(head.u32(), 0u);
    common::ByteReader tail{std::span(file).last(8)};
    EXPECT_EQ(tail.u64(), key);
}

TEST(LogoContainer, RefusesPicturesOutsideItsLimits) {
    EXPECT_FALSE(common::encodeLogo({}, 1));
    EXPECT_FALSE(common::encodeLogo(pattern(1024 * 1024 + 1), 1));
}

struct DamageCase {
    const char* name;
    size_t offset;  // byte of the 1000-byte container that is flipped
    bool accepted;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
class DamagedLogo : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedLogo, IsAcceptedWhileMagicOrSizeHolds) {
    const auto& c = GetParam();
    auto file = *common::encodeLogo(pattern(976), 0xA5A5A5A55A5A5A5Aull);
    file[c.offset] ^= 0x40;
    EXPECT_EQ(common::decodeLogo(file).has_value(), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLogo,
    ::testing::Values(DamageCase{"Magic", 0, true}, DamageCase{"Version", 5, true},
                      DamageCase{"Size", 9, true}, DamageCase{"Picture", 500, true},
                      DamageCase{"KeyLowHalf", 992, false},
                      // the high half of the key covers neither magic nor size
                      DamageCase{"KeyHighHalf", 999, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogoContainer, DamagedLastEightBytesShowNothing) {
    auto file = *common::encodeLogo(pattern(300), 0x0102030405060708ull);
    for (size_t i = file.size() - 8; i < file.size(); ++i) file[i] = static_cast<uint8_t>(~file[i]);
    EXPECT_FALSE(common::decodeLogo(file));
}

TEST(LogoContainer, ShortFilesAreNoContainers) {
    const auto file = *common::encodeLogo(pattern(1), 99);
    for (size_t size = 0; size < file.size(); ++size)
        EXPECT_FALSE(common::decodeLogo(std::span(file).first(size))) << size;
}

struct PngCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t width;  // 0: refused
    uint32_t height;
};
void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }
class PngPicture : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngPicture, IsKnownByItsHeader) {
    const auto& c = GetParam();
    const auto picture = common::pictureFromPng(c.bytes);
    ASSERT_EQ(picture.has_value(), c.width != 0);
    if (!picture) return;
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->png, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngPicture,
    ::testing::Values(PngCase{"Wide", pngHeader(320, 100), 320, 100},
                      PngCase{"Square", pngHeader(1, 1), 1, 1},
                      PngCase{"ZeroWidth", pngHeader(0, 10), 0, 0},
                      PngCase{"Cut", firstBytes(pngHeader(5, 5), 20), 0, 0},
                      PngCase{"Jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1,
                                       0, 1, 0, 0, 0, 0, 0, 0}, 0, 0},
                      PngCase{"Empty", {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogoContainer, BuiltInLogoIsAPicture) {
    const auto logo = common::builtInLogo();
    EXPECT_EQ(logo.width, 96u);
    EXPECT_EQ(logo.height, 32u);
    EXPECT_TRUE(common::pictureFromPng(logo.png));
}

}  // namespace
