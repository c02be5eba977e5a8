// docplayer's command line, field by field: each check from both sides, the
// numbers at the edges of their fields.
#include "players/office/docplayer/office_command_line.h"

#include <gtest/gtest.h>

namespace {

using docplayer::ProcessCommandLine;

// One command line and whether it must be accepted; the name identifies the row when a check
// fails.
struct LineCase {
    const char* name;
    const char* line;
    bool accepted;
};

// In order: caption, viewer id, play window, cover window, file, kind, read-only, user data,
// manual creation, left, top, width and height, a field these tests don't check, language and
// suite.
constexpr const char* kGood = ";qvrOffice_3;42;4194305;4194306;/d/plan.docx;1;0;77;0;10,20,640,480;0;2052;Y;";

TEST(OfficeCommandLine, ChecksEveryFieldInOrder) {
    // The viewer id is tried around its limits: 2^64 - 2 passes, 0 and 2^64 - 1 are refused
    // although they fit into 64 bits, and 2^64 does not fit. The last rows cut the line short at
    // different fields; even the final one needs its closing ';'.
    const LineCase cases[] = {
        {"good", kGood, true},
        {"program path before the first ';'", "/w/Bin/HApp/docplayer;qvrOffice_3;42;5;6;/d/a.pptx;0;0;1;0;0,0,0,0;0;1;N;", true},
        {"largest viewer id", ";c;18446744073709551614;5;6;/f;0;0;1;0;0,0,0,0;0;1;Y;", true},
        {"viewer id all ones", ";c;18446744073709551615;5;6;/f;0;0;1;0;0,0,0,0;0;1;Y;", false},
        {"viewer id past 64 bits", ";c;18446744073709551616;5;6;/f;0;0;1;0;0,0,0,0;0;1;Y;", false},
        {"viewer id 0", ";c;0;5;6;/f;0;0;1;0;0,0,0,0;0;1;Y;", false},
        {"viewer id not a number", ";c;x;5;6;/f;0;0;1;0;0,0,0,0;0;1;Y;", false},
        {"play window 0", ";c;42;0;6;/f;0;0;1;0;0,0,0,0;0;1;Y;", false},
        {"play window 1 passes", ";c;42;1;6;/f;0;0;1;0;0,0,0,0;0;1;Y;", true},
        {"cover window 0", ";c;42;5;0;/f;0;0;1;0;0,0,0,0;0;1;Y;", false},
        {"negative cover window", ";c;42;5;-6;/f;0;0;1;0;0,0,0,0;0;1;Y;", false},
        {"nothing after the viewer id", ";c;42", false},
        {"no ';' after the file", ";c;42;5;6;/f", false},
        {"language missing", ";c;42;5;6;/f;0;0;1;0;0,0,0,0;0;", false},
        {"suite missing", ";c;42;5;6;/f;0;0;1;0;0,0,0,0;0;2052;", false},
        {"suite field without its ';'", ";c;42;5;6;/f;0;0;1;0;0,0,0,0;0;2052;Y", false},
        {"no caption end", ";caption", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        const auto r = ProcessCommandLine(c.line);
        // Prints the parser's refusal too, which shows which check stopped an unexpectedly refused
        // line.
        EXPECT_EQ(r.line.has_value(), c.accepted) << c.name << ": " << r.refusal;
    }
}

TEST(OfficeCommandLine, KeepsEveryField) {
    const auto r = ProcessCommandLine(kGood);
    // Stops here on a refusal, as the next line dereferences the result.
    ASSERT_TRUE(r.line) << r.refusal;
    const auto& l = *r.line;
    EXPECT_EQ(l.Caption_s16m, "qvrOffice_3");
    EXPECT_EQ(l.ViewerID_u64m, 42u);
    EXPECT_EQ(l.PlayWindowHandle_u32m, 4194305u);
    EXPECT_EQ(l.CoverWindowHandle_u32m, 4194306u);
    EXPECT_EQ(l.OfficeFileName_s16m, "/d/plan.docx");
    EXPECT_EQ(l.OfficeFileKind_u8m, 1);
    EXPECT_FALSE(l.ReadOnly_b8m);
    EXPECT_EQ(l.UserData_u32m, 77u);
    EXPECT_FALSE(l.ManualCreate_b8m);
    EXPECT_EQ(l.Left, 10);
    EXPECT_EQ(l.Top, 20);
    EXPECT_EQ(l.Width, 640);
    EXPECT_EQ(l.Height, 480);
    EXPECT_EQ(l.LanguageID_u32m, 2052u);
    EXPECT_TRUE(l.IsWPS_b8m);
    // The other side of each choice: read-only is 3 rather than 1, the user data is the largest
    // 32-bit number, left is negative, and width and height of 0 are still accepted.
    const auto other = ProcessCommandLine(";c;42;5;6;/f;2;3;4294967295;x;-5,0,0,0;9;1;y;");
    ASSERT_TRUE(other.line);
    EXPECT_TRUE(other.line->ReadOnly_b8m);
    EXPECT_EQ(other.line->UserData_u32m, 4294967295u);
    EXPECT_TRUE(other.line->ManualCreate_b8m) << "any text but 0";
    EXPECT_EQ(other.line->Left, -5);
    EXPECT_FALSE(other.line->IsWPS_b8m) << "only Y chooses the suite";
}

}  // namespace
