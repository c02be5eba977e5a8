#include "platform/text.h"

#include <gtest/gtest.h>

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

}  // namespace
