#include "platform/text.h"

#include <gtest/gtest.h>

#include <optional>

#include "testsupport/row_name.h"

namespace {

struct TextCase {
    const char* name;
    const char* utf8;
    std::u16string utf16;
};

class Utf16Round : public ::testing::TestWithParam<TextCase> {};

TEST_P(Utf16Round, ConvertsBothWays) {
    const auto& c = GetParam();
    EXPECT_EQ(platform::toUtf16(c.utf8), c.utf16);
    EXPECT_EQ(platform::toUtf8(c.utf16), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf16Round,
    ::testing::Values(TextCase{"Empty", "", u""}, TextCase{"Ascii", "abc", u"abc"},
                      TextCase{"Cjk", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
                      TextCase{"SurrogatePair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"}),
    testsupport::RowName());

TEST(Utf16, MalformedInputBecomesReplacementCharacter) {
    EXPECT_EQ(platform::toUtf16("a\xC3"), u"a\uFFFD");
    EXPECT_EQ(platform::toUtf16("\xC0\xAF"), u"\uFFFD");  // overlong slash
    EXPECT_EQ(platform::toUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

struct DecimalRow {
    const char* name;
    std::u16string text;
    std::optional<uint64_t> value;
};

class ParseDecimal : public ::testing::TestWithParam<DecimalRow> {};

TEST_P(ParseDecimal, TakesOnlyAWholeNumber) { EXPECT_EQ(platform::parseDecimal(GetParam().text), GetParam().value); }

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
