/*
 * Checks the text conversions in both directions and the decimal parser with tables of exact
 * inputs and results. Ordinary text may lose malformed input to U+FFFD, whereas file names must
 * survive the trip unchanged, so malformed bytes are expected to differ between the two groups.
 * All the functions are called directly and share no state.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testsupport/row_name.h"

namespace {

struct TextCase {
    const char* name;
    // Ends at the first zero byte, so a row cannot hold an embedded NUL.
    const char* utf8;
    std::u16string utf16;
};

class Utf16Round : public ::testing::TestWithParam<TextCase> {};

TEST_P(Utf16Round, ConvertsBothWays) {
    const auto& c = GetParam();
    EXPECT_EQ(platform::toUtf16(c.utf8), c.utf16);
    EXPECT_EQ(platform::toUtf8(c.utf16), c.utf8);
}

// The last row is U+1F600: less 0x10000 it leaves 0xF600, whose upper ten bits give D83D and lower
// ten DE00.
INSTANTIATE_TEST_SUITE_P(Texts, Utf16Round,
    ::testing::Values(TextCase{"Empty", "", u""}, TextCase{"Ascii", "abc", u"abc"},
                      TextCase{"Cjk", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
                      TextCase{"SurrogatePair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"}),
    testsupport::RowName());

// The two bytes of the overlong slash give one replacement character, not two, and must not decode
// to a slash.
TEST(Utf16, MalformedInputBecomesReplacementCharacter) {
    EXPECT_EQ(platform::toUtf16("a\xC3"), u"a\uFFFD");
    EXPECT_EQ(platform::toUtf16("\xC0\xAF"), u"\uFFFD");  // overlong slash
    EXPECT_EQ(platform::toUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

struct FileNameCase {
    const char* name;
    std::string bytes;
    std::u16string utf16;
};

class FileNames : public ::testing::TestWithParam<FileNameCase> {};

// Every name comes back byte for byte, also where it is no UTF-8.
TEST_P(FileNames, RoundTripWithoutLoss) {
    const auto& c = GetParam();
    EXPECT_EQ(platform::fileNameToUtf16(c.bytes), c.utf16);
    EXPECT_EQ(platform::fileNameFromUtf16(c.utf16), c.bytes);
}

// An invalid byte becomes 0xDC00 plus its value, so E9 gives DCE9. ED B2 80 would decode to
// U+DC80, which is already the escape for byte 80, so its three bytes are escaped singly to keep
// the way back unambiguous. In the last row DC80 follows a high surrogate and must be read as half
// of U+10080, not as an escape.
INSTANTIATE_TEST_SUITE_P(Names, FileNames,
    ::testing::Values(FileNameCase{"Ascii", "clip.mp4", u"clip.mp4"},
                      FileNameCase{"Utf8", "f\xC3\xA9te.mp4", u"f\u00E9te.mp4"},
                      FileNameCase{"Latin1", "f\xE9te.mp4", u"f\xDCE9te.mp4"},
                      FileNameCase{"LoneContinuation", "\x80", u"\xDC80"},
                      FileNameCase{"HighestByte", "\xFF", u"\xDCFF"},
                      FileNameCase{"TruncatedSequence", "a\xE4\xB8", u"a\xDCE4\xDCB8"},
                      FileNameCase{"OverlongSlash", "\xC0\xAF", u"\xDCC0\xDCAF"},
                      FileNameCase{"EncodedSurrogate", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
                      FileNameCase{"RealReplacementCharacter", "\xEF\xBF\xBD", u"\uFFFD"},
                      FileNameCase{"PairWithEscapeRangeLowHalf", "\xF0\x90\x82\x80", u"\xD800\xDC80"}),
    testsupport::RowName());

// Texts no name gives: a surrogate outside the escapes, alone.
TEST(FileNames, ForeignLoneSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(platform::fileNameFromUtf16(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
    // DC7F and DD00 lie just outside the escape range DC80 to DCFF, on either side.
    EXPECT_EQ(platform::fileNameFromUtf16(std::u16string(1, u'\xDC7F')), "\xEF\xBF\xBD");
    EXPECT_EQ(platform::fileNameFromUtf16(std::u16string(1, u'\xDD00')), "\xEF\xBF\xBD");
}

struct DecimalRow {
    const char* name;
    std::u16string text;
    std::optional<uint64_t> value;
};

class ParseDecimal : public ::testing::TestWithParam<DecimalRow> {};

TEST_P(ParseDecimal, TakesOnlyAWholeNumber) { EXPECT_EQ(platform::parseDecimal(GetParam().text), GetParam().value); }

// Largest is 2^64 - 1; one more must be refused, not wrap to 0. Empty text gives nullopt, which
// keeps it distinct from a real zero.
INSTANTIATE_TEST_SUITE_P(Texts, ParseDecimal,
                         ::testing::Values(DecimalRow{"Zero", u"0", 0}, DecimalRow{"Id", u"4096", 4096},
                                           DecimalRow{"Largest", u"18446744073709551615", UINT64_MAX},
                                           DecimalRow{"TooLarge", u"18446744073709551616", std::nullopt},
                                           DecimalRow{"Empty", u"", std::nullopt},
                                           DecimalRow{"Signed", u"-1", std::nullopt},
                                           DecimalRow{"Trailing", u"12a", std::nullopt},
                                           DecimalRow{"Blank", u" 12", std::nullopt}),
                         testsupport::RowName{});

}  // namespace
