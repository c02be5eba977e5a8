// The web player's pieces that need no page: its command line, the saved
// positions, the hidden-scroll-bar list and the login script's quoting.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "players/web/webplayer/auto_login.h"
#include "players/web/webplayer/hidden_scroll_list.h"
#include "players/web/webplayer/page_positions.h"
#include "players/web/webplayer/web_command_line.h"
#include "platform/files.h"
#include "platform/text.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace webplayer {
namespace {

namespace fs = std::filesystem;
const std::u16string kGood = u"\"/x/webplayer\" ;qvrBrowser_7;42;99;http://a/;0;123;0;10,20,800,600;0;-1;N;30;";

struct LineRow {
    const char* name;
    std::u16string line;
    bool accepted;
};
class CommandLine : public ::testing::TestWithParam<LineRow> {};

TEST_P(CommandLine, IsAcceptedOrRefusedWhole) {
    EXPECT_EQ(parseWebPlayerLine(GetParam().line).has_value(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(LineRow{"Whole", kGood, true},
                      LineRow{"TwelfthWithoutItsSemicolon", kGood.substr(0, kGood.size() - 1), false},
                      LineRow{"ViewerZero", u";c;0;99;u;0;1;0;1,2,3,4;0;-1;N;30;", false},
                      LineRow{"WindowZero", u";c;5;0;u;0;1;0;1,2,3,4;0;-1;N;30;", false},
                      LineRow{"ViewerNotANumber", u";c;x5;9;u;0;1;0;1,2,3,4;0;-1;N;30;", false},
                      LineRow{"LargestViewer", u";c;18446744073709551615;9;u;0;1;0;1,2,3,4;0;-1;N;30;", true},
                      LineRow{"ViewerPastU64", u";c;18446744073709551616;9;u;0;1;0;1,2,3,4;0;-1;N;30;", false},
                      LineRow{"NoSemicolonAtAll", u"webplayer", false}, LineRow{"Empty", u"", false}),
    testsupport::RowName());

TEST(CommandLine, FieldsAsTheyStand) {
    const auto l = parseWebPlayerLine(u";qvrBrowser_7 ä;42;99;http://a/\r\nAutoLogon:x;7;4294967295;1;-5,20,800,600;0;1280;Y;4294967296;");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->caption, u"qvrBrowser_7 ä");
    EXPECT_EQ(l->viewerId, 42u);
    EXPECT_EQ(l->playWindow, 99u);
    EXPECT_EQ(l->url, u"http://a/\r\nAutoLogon:x");
    EXPECT_EQ(l->kernel, 7);
    EXPECT_EQ(l->userData, 4294967295u);
    EXPECT_TRUE(l->manualCreate);
    EXPECT_EQ(l->sourceRect.Left, -5);
    EXPECT_EQ(l->sourceRect.Right, 800);  // the width, as given
    EXPECT_EQ(l->zoomOutWidth, 1280);
    EXPECT_TRUE(l->timedUpdate);
    EXPECT_EQ(l->updateSeconds, 30u);  // past u32: the default
}

TEST(PagePositions, FileIs1088BytesAndReadsBack) {
    RPagePosition p;
    p.x = 12;
    p.y = INT_MAX;
    p.zoom = 1.7;
    p.manualCreate = true;
    p.viewer = {1, 2, 801, 602};
    p.saved = 46000.5;
    p.url = std::u16string(600, u'u');
    const auto bytes = encodePagePosition(p);
    ASSERT_EQ(bytes.size(), kPositionFileBytes);
    EXPECT_EQ(bytes[16], 0xFF);  // -1
    const auto back = decodePagePosition(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->y, INT_MAX);
    EXPECT_EQ(back->zoom, 1.7);
    EXPECT_EQ(back->url.size(), kPositionUrlCharacters);
    auto shortFile = bytes;
    shortFile.pop_back();
    EXPECT_FALSE(decodePagePosition(shortFile));
}

struct SizeRow {
    const char* name;
    int w, h;
    bool found;
};
class PositionLookup : public ::testing::TestWithParam<SizeRow> {};

TEST_P(PositionLookup, FindsTheNeighbouringCells) {
    testsupport::ScratchDir dir;
    TPagePositions positions(dir.path() / "Pos");
    EXPECT_FALSE(positions.inUse());
    RPagePosition p;
    p.url = u"http://a/";
    ASSERT_TRUE(positions.save(5, 800, 600, p));
    EXPECT_TRUE(positions.inUse());
    EXPECT_EQ(positions.find(5, GetParam().w, GetParam().h, false, u"http://a/").has_value(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Table, PositionLookup,
                         ::testing::Values(SizeRow{"Same", 800, 600, true}, SizeRow{"SameCell", 810, 605, true},
                                           SizeRow{"CellBelow", 790, 590, true},
                                           SizeRow{"CellAbove", 816, 616, true},
                                           SizeRow{"TwoCellsWide", 840, 600, false},
                                           SizeRow{"Zero", 0, 0, false}, SizeRow{"Negative", -800, -600, false},
                                           SizeRow{"Extreme", INT_MAX - 20, INT_MIN + 20, false}),
                         testsupport::RowName());

TEST(PagePositions, TwoViewersOrManualCreationGiveTwoFiles) {
    EXPECT_NE(positionFileName(positionKey(5, 800, 600, false, u"http://a/")),
              positionFileName(positionKey(6, 800, 600, false, u"http://a/")));
    EXPECT_NE(positionFileName(positionKey(5, 800, 600, false, u"http://a/")),
              positionFileName(positionKey(5, 800, 600, true, u"http://a/")));
    EXPECT_EQ(positionKey(5, 800, 600, true, u"http://a/"), u"550371http://a/");
    EXPECT_EQ(positionFileName(u"abc"), "900150983CD24FB0D6963F7D28E17F72.ppi");
}

TEST(PagePositions, AFolderGoneTurnsThemOff) {
    testsupport::ScratchDir dir;
    fs::create_directories(dir.path() / "Pos");
    TPagePositions positions(dir.path() / "Pos");
    ASSERT_TRUE(positions.inUse());
    fs::remove_all(dir.path() / "Pos");
    EXPECT_FALSE(positions.find(1, 800, 600, false, u"http://a/"));
    EXPECT_FALSE(positions.inUse());
}

TEST(HiddenScrollList, RemovingOneKeepsTheOthersAndATornLastLineIsNotTaken) {
    testsupport::ScratchDir dir;
    THiddenScrollList list(dir.path() / "HS" / "URLL.ifm");
    ASSERT_TRUE(list.add(u"http://a/"));
    ASSERT_TRUE(list.add(u"http://b/"));
    ASSERT_TRUE(list.add(u"http://a/"));
    ASSERT_TRUE(list.add(u"http://c/"));
    ASSERT_TRUE(list.remove(u"http://b/"));
    EXPECT_EQ(list.read(), (std::vector<std::u16string>{u"http://a/", u"http://c/"}));
    EXPECT_FALSE(list.contains(u"HTTP://A/"));
    std::ofstream(dir.path() / "HS" / "URLL.ifm", std::ios::app).write("x\0", 2);
    EXPECT_EQ(list.read().size(), 2u);
}

TEST(AutoLogin, ValuesAreQuotedSoThePageGetsThemExactly) {
    RAutoLogin l{u"ann", u"p'a\\s\"s\nw</script>", u"user", u"pass#1", u"go"};
    EXPECT_EQ(autoLoginScript(l),
              u"$('#user').val('ann');\r\n"
              u"$('#pass\\\\23 1').val('p\\'a\\\\s\\\"s\\nw\\u003c/script\\u003e');\r\n"
              u"$('#go').click();");
}

TEST(AutoLogin, InlineAndFileFormsAndIncompleteData) {
    auto inlineForm = extractAutoLoginInfo(u"http://a/\r\nAutoLogon:u\r\np\r\ni\r\nj\r\nk\r\n");
    EXPECT_EQ(inlineForm.address, u"http://a/");
    ASSERT_TRUE(inlineForm.login);
    EXPECT_TRUE(inlineForm.login->armed());
    EXPECT_EQ(inlineForm.login->loginId, u"k");
    auto missing = extractAutoLoginInfo(u"http://a/\r\nAutoLogon:u\r\n\r\ni\r\nj\r\nk\r\n");
    ASSERT_TRUE(missing.login);
    EXPECT_FALSE(missing.login->armed());
    EXPECT_FALSE(extractAutoLoginInfo(u"http://a/").login);

    testsupport::ScratchDir dir;
    const auto file = dir.path() / "logon";
    const std::string body = "u\r\np\nq\r\ni\r\nj\r\nk\r\n";
    ASSERT_EQ(platform::replaceFile(file, std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()),
                                    platform::FileAccess::OwnerOnly),
              0);
    auto fromFile = extractAutoLoginInfo(u"http://a/\r\nAutoLogonFile:" + platform::toUtf16(file.string()));
    EXPECT_EQ(fromFile.address, u"http://a/");
    ASSERT_TRUE(fromFile.login);
    EXPECT_EQ(fromFile.login->password, u"p\nq");
    EXPECT_FALSE(fs::exists(file));

    // A file others may read is not taken (nor deleted).
    ASSERT_EQ(platform::replaceFile(file, std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size())), 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(extractAutoLoginInfo(u"http://a/\r\nAutoLogonFile:" + platform::toUtf16(file.string())).login);
    EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace webplayer
