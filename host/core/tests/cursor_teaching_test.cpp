/*
 * Runs teachCursors against a fake pair of callbacks, one turning a cursor name into an atom and
 * one recording or refusing each message. The expected stream is 30 shapes, a size after the first
 * shape and again at the end, and an end mark: 30 + 2 + 1 = 33 messages. A failed lookup or a
 * refused send must stop it at once.
 */
#include "host/core/devices/cursor_teaching.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct Sent {
    int message;
    int64_t wParam, lParam;
    bool operator==(const Sent&) const = default;
};

TEST(CursorTeaching, SendsEveryShapeThenSizeAndEndInOrder) {
    std::map<std::string, uint32_t> atoms;
    std::vector<Sent> sent;
    CursorTeacher teacher{
        [&](std::string_view name) -> std::optional<uint32_t> {
            // Atoms count up from 1000 by first use; a name asked for twice keeps its atom.
            return atoms.emplace(std::string(name), 1000 + atoms.size()).first->second;
        },
        [&](int m, int64_t w, int64_t l) {
            sent.push_back({m, w, l});
            return true;
        }};
    ASSERT_TRUE(teachCursors(teacher, 2));
    ASSERT_EQ(sent.size(), 33u);
    EXPECT_EQ(sent[0], (Sent{1124, atoms["left_ptr_watch"], 0}));
    EXPECT_EQ(sent[1], (Sent{1124, 2, -100})) << "the size follows the first shape";
    for (int index = 1; index < 30; ++index) {
        // The size message took slot 1, so shape 1 sits in slot 2 and shape 29 in slot 30.
        EXPECT_EQ(sent[index + 1].lParam, index);
        EXPECT_EQ(sent[index + 1].wParam, atoms[std::string(kTaughtCursorNames[index])]);
    }
    EXPECT_EQ(sent[31], (Sent{1124, 0, -1}));
    EXPECT_EQ(sent[32], (Sent{1124, 2, -100}));
}

TEST(CursorTeaching, StopsWithoutADisplayOrWhenTheOverlayIsGone) {
    int sends = 0;
    EXPECT_FALSE(teachCursors({[](std::string_view) { return std::nullopt; },
                               [&](int, int64_t, int64_t) { return ++sends, true; }}, 0));
    EXPECT_EQ(sends, 0);
    // Three sends succeed and the fourth is refused, so a count of exactly 4 shows that nothing
    // followed the refusal.
    EXPECT_FALSE(teachCursors({[](std::string_view) { return std::optional<uint32_t>(5); },
                               [&](int, int64_t, int64_t) { return ++sends < 4; }}, 0));
    EXPECT_EQ(sends, 4);
}

}  // namespace
