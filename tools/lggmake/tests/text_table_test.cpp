/*
 * Feeds small tables, written as strings, to the parser and compares either the row count or the
 * start of the error message. A separate test checks how parsed rows become an item list. The
 * tables have two languages, so a valid line has three fields.
 */
#include "tools/lggmake/text_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace {

// When failure is set, rows is not looked at.
struct TableCase {
    const char* name;
    std::string tsv;
    size_t rows;          // rows read when it is taken
    const char* failure;  // start of the error when it is refused, else nullptr
};

class TextTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(TextTables, AreTakenOrRefusedWithTheLine) {
    const auto& c = GetParam();
    std::string error;
    const auto table = lggmake::parseTextTable(c.tsv, 2, &error);
    if (c.failure) {
        EXPECT_FALSE(table);
        // rfind with position 0 matches only at the start, so the rest of the message may change
        // without breaking a case.
        EXPECT_EQ(error.rfind(c.failure, 0), 0u) << error;
    } else {
        ASSERT_TRUE(table) << error;
        EXPECT_EQ(table->rows.size(), c.rows);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextTables,
    ::testing::Values(
        TableCase{"CommentsAndBlankLines", "# a\n\n  \t\n", 0, nullptr},
        TableCase{"OnlyComments", "# a\n\n#\tb\tc\n", 0, nullptr},
        TableCase{"WindowsLineEnds", "1\tOK\t确定\r\n2\tNo\t否\r\n", 2, nullptr},
        TableCase{"NoFinalLineEnd", "1\tOK\t确定", 1, nullptr},
        TableCase{"SpacesInsideTexts", "7\tStop all\t全部 停止\n", 1, nullptr},
        TableCase{"MissingColumn", "1\tOK\t确定\n2\tNo\n", 0, "line 2: expected 3"},
        TableCase{"ExtraColumn", "1\tOK\t确定\tx\n", 0, "line 1: expected 3"},
        TableCase{"NotANumber", "one\tOK\t确定\n", 0, "line 1: \"one\""},
        TableCase{"SpaceBeforeNumber", " 1\tOK\t确定\n", 0, "line 1: \" 1\""},
        TableCase{"NegativeNumber", "-1\tOK\t确定\n", 0, "line 1: \"-1\""},
        TableCase{"NumberTooLarge", "65536\tOK\t确定\n", 0, "line 1: \"65536\""},
        TableCase{"LargestNumber", "65535\tOK\t确定\n", 1, nullptr},
        TableCase{"GivenTwice", "4\ta\tb\n\n4\tc\td\n", 0, "line 3: text 4 is given twice"},
        TableCase{"EmptyText", "4\t\tb\n", 0, "line 1: text 4 is empty"},
        TableCase{"BrokenUtf8", "4\ta\t\xE7\xA1\n", 0, "line 1: text 4 is not valid UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows come in descending order to show that the order of lines does not matter. The highest
// number is 3, so there are four items, with 0 and 2 empty. The null error pointer is allowed.
TEST(TextTable, ItemsRunFromZeroToTheHighestNumberWithGapsEmpty) {
    const auto table = lggmake::parseTextTable("3\tc\t丙\n1\ta\t甲\n", 2, nullptr);
    ASSERT_TRUE(table);
    EXPECT_EQ(lggmake::itemsOf(*table, 0), (std::vector<std::u16string>{u"", u"a", u"", u"c"}));
    EXPECT_EQ(lggmake::itemsOf(*table, 1), (std::vector<std::u16string>{u"", u"甲", u"", u"丙"}));
    EXPECT_TRUE(lggmake::itemsOf(lggmake::TextTable{}, 0).empty());
}

}  // namespace
