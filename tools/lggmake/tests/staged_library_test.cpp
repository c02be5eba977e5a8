// The language library the build staged, read by the manager exactly as a
// program finds it beside its executable.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/config/language_manager.h"
#include "platform/text.h"
#include "testsupport/scratch.h"
#include "tools/lggmake/text_table.h"

namespace {

// Handed to the manager as a function, not as a value; 1033 is the id of English in
// kLibraryLanguages.
uint32_t english() { return 1033; }

// A table that fails to parse is reported here and comes back empty. A file that cannot be opened
// reads as empty text, which parses without error, so the caller has to check for rows itself.
lggmake::TextTable projectTable() {
    std::ifstream in(WALL_LANGUAGE_TABLE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto table = lggmake::parseTextTable(text.str(), std::size(lggmake::kLibraryLanguages), &error);
    EXPECT_TRUE(table) << WALL_LANGUAGE_TABLE << ": " << error;
    return table.value_or(lggmake::TextTable{});
}

TEST(StagedLanguageLibrary, HoldsEnglishAndSimplifiedChinese) {
    // Asserted first, so that a library the build did not stage is reported as such and not as a
    // manager that fails to open.
    ASSERT_TRUE(std::filesystem::is_regular_file(testsupport::stagedTree() / "Bin/Lgg/LGG.llb"));
    testsupport::ScratchTree tree;
    const TLanguageManager m(tree.path(), english);
    ASSERT_TRUE(m.IsOpen());
    EXPECT_EQ(m.GetLanguageCounts_n32p(), 2);
    EXPECT_EQ(m.GetLanguageID(0), 1033u);
    EXPECT_EQ(m.GetLanguageID(1), 2052u);
    EXPECT_EQ(m.GetLanguageName(1033), u"English");
    EXPECT_EQ(m.GetLanguageName(2052), u"简体中文");
}

TEST(StagedLanguageLibrary, GivesEveryRowOfTheTableInBothLanguages) {
    const auto table = projectTable();
    // Without rows the inner loop would check nothing, and rbegin() below would have no element to
    // refer to.
    ASSERT_FALSE(table.rows.empty());
    testsupport::ScratchTree tree;
    TLanguageManager m(tree.path(), english);
    for (size_t column = 0; column < std::size(lggmake::kLibraryLanguages); ++column) {
        const uint32_t id = lggmake::kLibraryLanguages[column].id;
        m.SetCurrentLanguageID_u32p(id);
        // If the switch did not take effect, each comparison below would be made against the wrong
        // language.
        ASSERT_EQ(m.GetCurrentLanguageID_u32p(), id);
        // Items are numbered from 0, so a highest text number of 206 means 207 items, gaps
        // included.
        EXPECT_EQ(m.GetItemCounts_n32p(), table.rows.rbegin()->first + 1);
        for (const auto& [number, texts] : table.rows)
            EXPECT_EQ(platform::toUtf8(m.GetItemName(number)), platform::toUtf8(texts[column]))
                << "text " << number << " of " << id;
        EXPECT_EQ(m.GetItemName(0), u"");  // no row: absent
        EXPECT_EQ(m.GetItemName(table.rows.rbegin()->first + 1), u"");
    }
}

// The wording is written out here and not taken from the table, so changing one of these rows in
// the table makes this test fail while the one above still passes.
TEST(StagedLanguageLibrary, KeepsTheLoginFormsChineseWording) {
    testsupport::ScratchTree tree;
    TLanguageManager m(tree.path(), english);
    m.SetCurrentLanguageID_u32p(2052);
    EXPECT_EQ(platform::toUtf8(m.GetItemName(37)), "地址");
    EXPECT_EQ(platform::toUtf8(m.GetItemName(103)), "用户");
    EXPECT_EQ(platform::toUtf8(m.GetItemName(104)), "密码");
    EXPECT_EQ(platform::toUtf8(m.GetItemName(107)), "登录");
    EXPECT_EQ(platform::toUtf8(m.GetItemName(206)), "正在初始化，请稍候......");
}

}  // namespace
