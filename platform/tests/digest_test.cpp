#include "platform/digest.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/random.h"

namespace {

std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string hex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

struct DigestCase {
    std::string_view input;
    std::string_view sha256;
    std::string_view md5;
};
class Digest : public ::testing::TestWithParam<DigestCase> {};

// The published test vectors of both digests.
TEST_P(Digest, MatchesTheKnownValues) {
    const auto& c = GetParam();
    EXPECT_EQ(hex(platform::sha256(bytesOf(c.input))), c.sha256);
    EXPECT_EQ(platform::md5HexUpper(bytesOf(c.input)), c.md5);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, Digest,
    ::testing::Values(
        DigestCase{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                   "D41D8CD98F00B204E9800998ECF8427E"},
        DigestCase{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                   "900150983CD24FB0D6963F7D28E17F72"}));

TEST(RandomBytes, TwoDrawsDiffer) {
    std::array<uint8_t, 16> a{}, b{};
    ASSERT_TRUE(platform::randomBytes(a));
    ASSERT_TRUE(platform::randomBytes(b));
    EXPECT_NE(a, b);
}

}  // namespace
