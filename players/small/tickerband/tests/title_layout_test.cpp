// How a title's text is split and laid out, the mover's step, and the eight
// movers, which all bring a text that has left its area back at the far edge.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include "players/small/tickerband/title_mover.h"
#include "players/small/tickerband/title_text_layout.h"
#include "testsupport/qt_app.h"
#include "testsupport/wait.h"

namespace {
using namespace ticker;
using namespace std::chrono_literals;

struct LinesCase {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> lines;
};

class TitleLines : public ::testing::TestWithParam<LinesCase> {};

// A carriage return alone ends a line. Line feeds vanish without splitting, so "a\nb\n" is the one
// line "ab" and CR LF counts as one break. Empty lines are left out wherever they stand, so a text
// of breaks alone gives no lines.
TEST_P(TitleLines, SplitAtCarriageReturns) { EXPECT_EQ(titleLines(GetParam().text), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(Texts, TitleLines,
                         ::testing::Values(LinesCase{"Empty", u"", {}}, LinesCase{"OneLine", u"abc", {u"abc"}},
                                           LinesCase{"CrLf", u"ab\r\ncd", {u"ab", u"cd"}},
                                           LinesCase{"LineFeedsDropped", u"a\nb\n", {u"ab"}},
                                           LinesCase{"EmptyLinesLeftOut", u"\r\r\nx\r\r", {u"x"}},
                                           LinesCase{"OnlyBreaks", u"\r\n\r\n", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
    const char* name;
    uint8_t toword;
    QSize text;
    int step;
};

class ScrollStep : public ::testing::TestWithParam<StepCase> {};

// A line is measured by its height, a column by its width, and the result is rounded before it is
// clamped: 499 / 200 = 2.495 gives 2, 500 / 200 = 2.5 gives 3, 700 / 200 = 3.5 gives 4. The 9999
// in the unused dimension would give 4 if the wrong side were read.
TEST_P(ScrollStep, IsATwoHundredthClampedToTwoAndFour) {
    EXPECT_EQ(scrollStep(GetParam().toword, GetParam().text), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScrollStep,
    ::testing::Values(StepCase{"NoText", kTextInALine, {0, 0}, 2}, StepCase{"LineBelowTwoAndAHalf", kTextInALine, {9999, 499}, 2},
                      StepCase{"LineAtTwoAndAHalf", kTextInALine, {1, 500}, 3},
                      StepCase{"LineAtThreeAndAHalf", kTextInALine, {1, 700}, 4},
                      StepCase{"LineHuge", kTextInALine, {1, 1000000}, 4},
                      StepCase{"ColumnUsesWidth", kTextInAColumn, {700, 1}, 4},
                      StepCase{"ColumnNarrow", kTextInAColumn, {1, 9999}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    uint8_t direction;
    QPoint from;
    QPoint to;
    bool wrapped;
};

class Movers : public ::testing::TestWithParam<MoveCase> {};

// Area 100 x 50, text 30 x 10, step 3.
TEST_P(Movers, StepAndComeBackAtTheFarEdge) {
    const auto& c = GetParam();
    bool wrapped = false;
    // A text wraps once no pixel of it overlaps the area. Going left, -26 - 3 = -29 still shows
    // one column of the 30, while -27 - 3 = -30 shows none, so x becomes 100, the area's width.
    // Going right, 97 + 3 = 100 is outside and x becomes -30, the text's width before the left
    // edge. Up and down do the same with 50 and -10. The other coordinate keeps its value, and
    // directions 0 and 5 move nothing.
    EXPECT_EQ(moveOneStep(c.direction, c.from, 3, {{100, 50}, {30, 10}}, &wrapped), c.to);
    EXPECT_EQ(wrapped, c.wrapped);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, Movers,
    ::testing::Values(MoveCase{"LeftStep", 1, {10, 5}, {7, 5}, false},
                      MoveCase{"LeftStillOverlapping", 1, {-26, 5}, {-29, 5}, false},
                      MoveCase{"LeftLeaves", 1, {-27, 5}, {100, 5}, true},
                      MoveCase{"RightStep", 2, {10, 5}, {13, 5}, false},
                      MoveCase{"RightStillOverlapping", 2, {96, 5}, {99, 5}, false},
                      MoveCase{"RightLeaves", 2, {97, 5}, {-30, 5}, true},
                      MoveCase{"UpStep", 3, {5, 20}, {5, 17}, false},
                      MoveCase{"UpLeaves", 3, {5, -7}, {5, 50}, true},
                      MoveCase{"DownStep", 4, {5, 20}, {5, 23}, false},
                      MoveCase{"DownLeaves", 4, {5, 47}, {5, -10}, true},
                      MoveCase{"StillDirection", 0, {5, 5}, {5, 5}, false},
                      MoveCase{"UnknownDirection", 5, {5, 5}, {5, 5}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TitleTextLayout, LinesStackTwoPixelsApartAndColumnsSitSideBySide) {
    // Qt needs its application object before fonts can be measured.
    testsupport::guiApp();
    QFont font;
    font.setPixelSize(20);
    const QFontMetrics m(font);
    const auto line = layoutTitleText({u"ab", u"abcd"}, kTextInALine, font);
    // The gap is counted below each line, the last one included, so two lines take two gaps.
    EXPECT_EQ(line.size, QSize(m.horizontalAdvance("abcd"), 2 * (m.height() + kLineGap)));
    ASSERT_EQ(line.pieces.size(), 2u);
    EXPECT_EQ(line.pieces[1].box.top(), m.height() + kLineGap);
    const auto column = layoutTitleText({u"ab", u"abcd"}, kTextInAColumn, font);
    EXPECT_EQ(column.pieces.size(), 6u) << "one piece per character";
    // Characters in a column stack without a gap. The longer column has four, which sets the
    // height; the shorter has two, so (4 - 2) / 2 = 1 character height stays free above it.
    EXPECT_EQ(column.size.height(), 4 * m.height());
    ASSERT_EQ(column.bands.size(), 2u);
    EXPECT_EQ(column.bands[0].top(), m.height()) << "the short column is centred";
    EXPECT_EQ(layoutTitleText({}, kTextInALine, font).size, QSize(0, 0));
}

// A long line is drawn piece by piece: the pieces hold the whole line, in
// order, side by side over its width; a right-to-left line stays whole.
TEST(TitleTextLayout, ALongLineIsCutIntoPiecesSideBySide) {
    testsupport::guiApp();
    QFont font;
    font.setPixelSize(20);
    std::u16string text;
    for (int i = 0; i < 1000; ++i) text += i % 7 == 6 ? u' ' : static_cast<char16_t>(u'a' + i % 26);
    text += u"\U0001F600end";  // a character of two UTF-16 units near the end
    const auto line = layoutTitleText({text}, kTextInALine, font);
    ASSERT_GT(line.pieces.size(), 3u);
    QString joined;
    int x = 0;
    for (const auto& piece : line.pieces) {
        // One unit over the limit is allowed, which leaves room to keep a surrogate pair whole at
        // a cut.
        EXPECT_LE(piece.text.size(), kPieceCharacters + 1);
        // Each left edge may be a pixel off the end of the piece before it. The next expected
        // place is taken from the real box, so such differences are not added up by the test, and
        // the last piece must end exactly at the line's width.
        EXPECT_NEAR(piece.box.left(), x, 1);
        x = piece.box.left() + piece.box.width();
        joined += piece.text;
    }
    EXPECT_EQ(joined, QString::fromStdU16String(text));
    EXPECT_EQ(x, line.size.width());
    // Pieces are set from left to right in text order, which would turn the reading order of a
    // right-to-left line around.
    const std::u16string hebrew(600, u'\u05D0');
    EXPECT_EQ(layoutTitleText({hebrew}, kTextInALine, font).pieces.size(), 1u);
}

// The mover's thread: speed equal to the step gives one step per pass.
TEST(TitleMoverThread, MovesOneStepPerPassWhenSpeedEqualsStep) {
    TThread_ScrollTitle mover(5ms);
    // The text starts at x = 500 and is 100 wide, so at 2 pixels a pass it needs 300 passes to
    // leave on the left. The few passes waited for below stay far from a wrap, which would spoil
    // the subtraction.
    mover.setGeometry({{1000, 50}, {100, 10}}, {500, 20}, 2);
    mover.setMotion({true, 2, 1});
    ASSERT_TRUE(testsupport::waitFor([&] { return mover.snapshot().passes >= 3; }, 2s));
    const auto a = mover.snapshot();
    ASSERT_TRUE(testsupport::waitFor([&] { return mover.snapshot().passes >= a.passes + 5; }, 2s));
    const auto b = mover.snapshot();
    // Distance is compared with the passes counted in the same snapshots, not with elapsed time,
    // so a slow machine does not change the result.
    EXPECT_EQ(a.at.x() - b.at.x(), 2 * static_cast<int>(b.passes - a.passes));
    EXPECT_EQ(b.at.y(), 20);
    mover.setMotion({false, 2, 1});
    const auto held = mover.snapshot();
    // At 5 ms a pass, 100 ms would hold about twenty passes if the mover were still running.
    EXPECT_FALSE(testsupport::waitFor([&] { return mover.snapshot().passes != held.passes; }, 100ms))
        << "an unused title stands still";
}

}  // namespace
