#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ini_fixture.h"
#include "testsupport/row_name.h"

using inifixture::IniScratch;

namespace {

constexpr std::string_view kSample =
    "; written by the installer\n"
    "orphan=before any section\n"
    "[CONTROLVALUE]\n"
    "MonitorLogo=1\n"
    "  HDC  =  4  \n"
    "\tTabbed\t=\tyes\t\n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Mixed=\"x'\n"
    "Lonely=\"\n"
    "; MC=5\n"
    "  ; MSC=7\n"
    "no equals sign here\n"
    "Empty=\n"
    "Dup=first\n"
    "dup=second\n"
    "Inline=1 ; not a comment\n"
    "Eq=a=b\n"
    "=nameless\n"
    "[ OTHER ]\n"
    "JM=0\n"
    "EmptyQuotes=\"\"\n"
    "EmptySingleQuotes=''\n"
    "SpacedEmptyQuotes =  \"\"  \n"
    "[controlvalue]\n"
    "Late=hidden\n"
    "[WEB]\n";

struct ReadCase {
    const char* name;
    const char* section;
    const char* key;
    const char* expected;  // the default "<default>" when the key is not found
};

class ReadingRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingRules, FindsValueAsTheProfileFunctionsDid) {
    IniScratch s;
    s.put(kSample);
    const auto& c = GetParam();
    EXPECT_EQ(s.ini.ReadString(c.section, c.key, "<default>"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sample, ReadingRules, ::testing::Values(
    ReadCase{"Plain", "CONTROLVALUE", "MonitorLogo", "1"},
    ReadCase{"NamesIgnoreCase", "controlvalue", "MONITORLOGO", "1"},
    ReadCase{"SpacesTrimmed", "CONTROLVALUE", "HDC", "4"},
    ReadCase{"TabsTrimmed", "CONTROLVALUE", "Tabbed", "yes"},
    ReadCase{"ArgumentsTrimmed", " CONTROLVALUE ", " HDC ", "4"},
    ReadCase{"DoubleQuotesStripped", "CONTROLVALUE", "Quoted", "  spaced  "},
    ReadCase{"SingleQuotesStripped", "CONTROLVALUE", "Single", "x"},
    ReadCase{"MismatchedQuotesKept", "CONTROLVALUE", "Mixed", "\"x'"},
    ReadCase{"LoneQuoteKept", "CONTROLVALUE", "Lonely", "\""},
    ReadCase{"EmptyDoubleQuotesReadEmpty", "OTHER", "EmptyQuotes", ""},
    ReadCase{"EmptySingleQuotesReadEmpty", "OTHER", "EmptySingleQuotes", ""},
    ReadCase{"SpacedEmptyQuotesReadEmpty", "OTHER", "SpacedEmptyQuotes", ""},
    ReadCase{"CommentIsNoKey", "CONTROLVALUE", "MC", "<default>"},
    ReadCase{"IndentedCommentIsNoKey", "CONTROLVALUE", "MSC", "<default>"},
    ReadCase{"LineWithoutEqualsIgnored", "CONTROLVALUE", "no equals sign here", "<default>"},
    ReadCase{"EmptyValueIsEmptyNotDefault", "CONTROLVALUE", "Empty", ""},
    ReadCase{"FirstDuplicateWins", "CONTROLVALUE", "DUP", "first"},
    ReadCase{"NoInlineComments", "CONTROLVALUE", "Inline", "1 ; not a comment"},
    ReadCase{"ValueMayHoldEquals", "CONTROLVALUE", "Eq", "a=b"},
    ReadCase{"SectionNameTrimmedInBrackets", "OTHER", "JM", "0"},
    ReadCase{"TextBeforeFirstSectionIgnored", "CONTROLVALUE", "orphan", "<default>"},
    ReadCase{"LaterDuplicateSectionNotSeen", "CONTROLVALUE", "Late", "<default>"},
    ReadCase{"MissingKey", "OTHER", "TESTSIGN", "<default>"},
    ReadCase{"MissingSection", "COM", "SCREEN", "<default>"},
    ReadCase{"EmptySection", "WEB", "URL1", "<default>"}),
    testsupport::RowName());

struct IntegerCase {
    const char* name;
    const char* value;  // nullptr: the key is absent
    int32_t expected;   // the default is 5
};

class ReadingIntegers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadingIntegers, ConvertsOrGivesDefault) {
    IniScratch s;
    const auto& c = GetParam();
    s.put(c.value ? "[S]\nk=" + std::string(c.value) + "\n" : "[S]\nother=1\n");
    EXPECT_EQ(s.ini.ReadInteger("S", "k", 5), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ReadingIntegers, ::testing::Values(
    IntegerCase{"Decimal", "42", 42},
    IntegerCase{"Negative", "-17", -17},
    IntegerCase{"Plus", "+8", 8},
    IntegerCase{"LeadingZeros", "007", 7},
    IntegerCase{"Padded", "  12  ", 12},
    IntegerCase{"HexDollar", "$1F", 31},
    IntegerCase{"Hex0x", "0x1F", 31},
    IntegerCase{"Hex0XLower", "0X1f", 31},
    IntegerCase{"NegativeHex", "-$10", -16},
    IntegerCase{"HexAllOnesIsMinusOne", "$FFFFFFFF", -1},
    IntegerCase{"Max", "2147483647", INT32_MAX},
    IntegerCase{"Min", "-2147483648", INT32_MIN},
    IntegerCase{"AboveMax", "2147483648", 5},
    IntegerCase{"BelowMin", "-2147483649", 5},
    IntegerCase{"HexAbove32Bits", "0x100000000", 5},
    IntegerCase{"Huge", "99999999999999999999", 5},
    IntegerCase{"TrailingGarbage", "12abc", 5},
    IntegerCase{"Word", "abc", 5},
    IntegerCase{"Fraction", "1.5", 5},
    IntegerCase{"InnerSpace", "1 2", 5},
    IntegerCase{"DollarOnly", "$", 5},
    IntegerCase{"PrefixOnly", "0x", 5},
    IntegerCase{"SignOnly", "-", 5},
    IntegerCase{"TwoSigns", "+-1", 5},
    IntegerCase{"Empty", "", 5},
    IntegerCase{"Missing", nullptr, 5}),
    testsupport::RowName());

struct BoolCase {
    const char* name;
    const char* value;  // nullptr: the key is absent
    bool defaultValue;
    bool expected;
};

class ReadingBools : public ::testing::TestWithParam<BoolCase> {};

TEST_P(ReadingBools, NonZeroIntegerIsTrue) {
    IniScratch s;
    const auto& c = GetParam();
    s.put(c.value ? "[OTHER]\nJM=" + std::string(c.value) + "\n" : "[OTHER]\n");
    EXPECT_EQ(s.ini.ReadBool("OTHER", "JM", c.defaultValue), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ReadingBools, ::testing::Values(
    BoolCase{"One", "1", false, true},
    BoolCase{"Zero", "0", true, false},
    BoolCase{"MinusOne", "-1", false, true},
    BoolCase{"Two", "2", false, true},
    BoolCase{"Hex", "$10", false, true},
    BoolCase{"WordTrueGivesDefaultFalse", "true", false, false},
    BoolCase{"WordTrueGivesDefaultTrue", "true", true, true},
    BoolCase{"EmptyGivesDefault", "", true, true},
    BoolCase{"MissingGivesDefault", nullptr, true, true}),
    testsupport::RowName());

struct FloatCase {
    const char* name;
    const char* value;
    double expected;  // the default is 7.5
};

class ReadingFloats : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ReadingFloats, ConvertsWithPointOrGivesDefault) {
    IniScratch s;
    const auto& c = GetParam();
    s.put("[S]\nf=" + std::string(c.value) + "\n");
    EXPECT_DOUBLE_EQ(s.ini.ReadFloat("S", "f", 7.5), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ReadingFloats, ::testing::Values(
    FloatCase{"Fraction", "1.5", 1.5},
    FloatCase{"Negative", "-0.25", -0.25},
    FloatCase{"Plus", "+3", 3},
    FloatCase{"Exponent", "1e3", 1000},
    FloatCase{"Comma", "1,5", 7.5},
    FloatCase{"Garbage", "1.5x", 7.5},
    FloatCase{"Word", "abc", 7.5},
    FloatCase{"Infinity", "inf", 7.5},
    FloatCase{"NotANumber", "nan", 7.5},
    FloatCase{"Empty", "", 7.5}),
    testsupport::RowName());

struct EncodingCase {
    const char* name;
    std::string bytes;
};

class ReadingEncodings : public ::testing::TestWithParam<EncodingCase> {};

// Files copied from a Windows installation: the first section sits right behind
// the byte-order mark, and lines end in CR LF.
TEST_P(ReadingEncodings, ReadsFirstSectionAndTexts) {
    IniScratch s;
    s.put(GetParam().bytes);
    EXPECT_EQ(s.ini.ReadInteger("CONTROLVALUE", "HDC", -1), 2);
    EXPECT_EQ(s.ini.ReadString("WEB", "URL1", "?"), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(s.ini.ReadSections(), (std::vector<std::string>{"CONTROLVALUE", "WEB"}));
}

INSTANTIATE_TEST_SUITE_P(Encodings, ReadingEncodings, ::testing::Values(
    EncodingCase{"Utf8", "[CONTROLVALUE]\nHDC=2\n[WEB]\nURL1=\xE4\xB8\xAD\xE6\x96\x87\n"},
    EncodingCase{"Utf8Crlf", "[CONTROLVALUE]\r\nHDC=2\r\n[WEB]\r\nURL1=\xE4\xB8\xAD\xE6\x96\x87\r\n"},
    EncodingCase{"Utf8Bom", "\xEF\xBB\xBF[CONTROLVALUE]\r\nHDC=2\r\n[WEB]\r\nURL1=\xE4\xB8\xAD\xE6\x96\x87"},
    EncodingCase{"Utf16LeBom", inifixture::utf16le(u"[CONTROLVALUE]\r\nHDC=2\r\n[WEB]\r\nURL1=\u4E2D\u6587\r\n")}),
    testsupport::RowName());

TEST(IniReading, MissingFileGivesDefaultsEverywhere) {
    IniScratch s;
    EXPECT_EQ(s.ini.ReadString("OTHER", "JM", "d"), "d");
    EXPECT_EQ(s.ini.ReadInteger("OTHER", "JM", -1), -1);
    EXPECT_TRUE(s.ini.ReadBool("OTHER", "JM", true));
    EXPECT_FALSE(s.ini.SectionExists("OTHER"));
    EXPECT_FALSE(s.ini.ValueExists("OTHER", "JM"));
    EXPECT_TRUE(s.ini.ReadSections().empty());
    EXPECT_FALSE(std::filesystem::exists(s.file));  // reading never creates it
}

TEST(IniReading, UnreadableFileGivesDefaults) {
    IniScratch s;
    std::filesystem::create_directory(s.file);  // a folder where the file should be
    EXPECT_EQ(s.ini.ReadInteger("OTHER", "JM", 3), 3);
}

TEST(IniReading, SectionsAndKeysAreListedOnceInFileOrder) {
    IniScratch s;
    s.put(kSample);
    EXPECT_EQ(s.ini.ReadSections(),
              (std::vector<std::string>{"CONTROLVALUE", "OTHER", "WEB"}));
    EXPECT_EQ(s.ini.ReadSection("controlvalue"),
              (std::vector<std::string>{"MonitorLogo", "HDC", "Tabbed", "Quoted", "Single",
                                        "Mixed", "Lonely", "Empty", "Dup", "Inline", "Eq"}));
    EXPECT_TRUE(s.ini.ReadSection("COM").empty());
}

TEST(IniReading, ExistenceFollowsTheIniClass) {
    IniScratch s;
    s.put(kSample);
    EXPECT_TRUE(s.ini.SectionExists("other"));
    EXPECT_FALSE(s.ini.SectionExists("WEB"));  // present but without keys
    EXPECT_FALSE(s.ini.SectionExists("COM"));
    EXPECT_TRUE(s.ini.ValueExists("CONTROLVALUE", "empty"));
    EXPECT_FALSE(s.ini.ValueExists("CONTROLVALUE", "MC"));
}

TEST(IniReading, SeesChangesMadeOnDiskByOthers) {
    IniScratch s;
    s.put("[OTHER]\nHSL=0\n");
    EXPECT_EQ(s.ini.ReadInteger("OTHER", "HSL", -1), 0);
    s.put("[OTHER]\nHSL=1\nJM=1\n");
    EXPECT_EQ(s.ini.ReadInteger("OTHER", "HSL", -1), 1);
    EXPECT_TRUE(s.ini.ValueExists("OTHER", "JM"));
}

}  // namespace
