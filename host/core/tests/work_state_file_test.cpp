// The work-state file: its head, what a damaged copy falls back to, and how
// saves rotate the copies.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "host/core/workstate/work_state_file.h"
#include "platform/files.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace {

// The fields get values that differ from their neighbours, some of them negative, so a swapped or
// dropped field shows in the round trip. The fractions are exact in binary and can be compared for
// equality.
viewers::RPreviewCaseViewer viewer(uint64_t id, std::u16string host) {
    viewers::RPreviewCaseViewer v;
    v.ID_u64 = id;
    v.TeamID_u64 = ~0ULL;
    v.ManualCreate_b8 = true;
    v.Playing_b8 = true;
    v.State_u8 = 3;
    v.ZOrder_n32 = -2;
    v.FRect_Split_r = {0.125, 0.25, 0.5, 0.75};
    v.FRect_Bounds_r = {0.0, 0.0, 1.0, 1.0};
    v.Rect_Split_r = {10, 20, 300, 400};
    v.Rect_Bounds_r = {-5, 6, 700, 800};
    v.PlayContext_r.Head_r.PlayKind_r.MainKind_u8 = 2;
    v.PlayContext_r.Host_pc16 = std::move(host);
    v.PlayContext_r.UserName_pc16 = u"admin";
    return v;
}

// The two counts in the head are set by hand and must agree with the lists below: two titles and
// two viewers. The background text serves the tests as a mark to tell one state from another.
RWorkState wall(int32_t cycleKind, std::u16string background) {
    RWorkState s;
    s.CycleKind_n32 = cycleKind;
    s.Case_r.Head_r.Checked_b8 = true;
    s.Case_r.Head_r.TitleCount_u8 = 2;
    s.Case_r.Head_r.ViewerCount_u16 = 2;
    s.Case_r.BackgroundImageFile_pc16 = std::move(background);
    s.Case_r.TitleIDs_pu8 = {7, 9};
    s.Case_r.ViewerList_t = {viewer(11, u"/media/a.mp4"), viewer(12, u"http://example.invalid/")};
    return s;
}

// Copies the bytes because an offset need not be aligned for a word. The caller must make sure
// that four bytes follow the offset.
uint32_t wordAt(const std::vector<uint8_t>& b, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

void putWord(std::vector<uint8_t>& b, size_t offset, uint32_t v) { std::memcpy(b.data() + offset, &v, sizeof v); }

// The read status is dropped, so tests that need to know whether a file is there ask the file
// system.
std::vector<uint8_t> fileBytes(const std::filesystem::path& file) {
    return platform::readFile(file, 1u << 20).bytes;
}

// ASSERT_EQ ends this helper only; the calling test goes on after a failure here.
void writeBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    ASSERT_EQ(platform::makeFolders(file.parent_path()), 0);
    ASSERT_EQ(platform::replaceFile(file, bytes), 0);
}

// Round trip, with the head's own word as the signed cycle kind.
struct CycleRow {
    const char* name;
    int32_t kind;
    // The same 32 bits read as unsigned: -1 is stored as 0xFFFFFFFF and -2 as 0xFFFFFFFE.
    uint32_t stored;
};
class WorkStateCycleKind : public ::testing::TestWithParam<CycleRow> {};

TEST_P(WorkStateCycleKind, SurvivesEncodingAndIsStoredInTheHead) {
    const auto row = GetParam();
    const auto state = wall(row.kind, u"/pictures/back.png");
    const auto image = encodeWorkStateFile(state);
    EXPECT_EQ(wordAt(image, 0), 0x4B575853u);
    EXPECT_EQ(wordAt(image, 4), 1u);
    // This word counts the whole file, its head included.
    EXPECT_EQ(wordAt(image, 8), image.size());
    EXPECT_EQ(wordAt(image, 12), row.stored);
    // The case length counts itself: in an image of 500 bytes the word at 8 holds 500 and this one
    // 484, of which four bytes are the word itself.
    EXPECT_EQ(wordAt(image, 16), image.size() - 16);
    const auto back = decodeWorkStateFile(image);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, state);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WorkStateCycleKind,
                         ::testing::Values(CycleRow{"none", -1, 0xFFFFFFFFu}, CycleRow{"plain", 0, 0},
                                           CycleRow{"weekly", 1, 1}, CycleRow{"below_none", -2, 0xFFFFFFFEu}),
                         testsupport::RowName{});

// Files that must not decode: each changes one thing of a good image.
struct DamageRow {
    const char* name;
    // The damage is done in place on an image that would decode, and the function may change its
    // length.
    void (*damage)(std::vector<uint8_t>&);
};
class WorkStateDamage : public ::testing::TestWithParam<DamageRow> {};

TEST_P(WorkStateDamage, IsRefused) {
    auto image = encodeWorkStateFile(wall(-1, u"/pictures/back.png"));
    GetParam().damage(image);
    EXPECT_FALSE(decodeWorkStateFile(image));
}

// Comes to 76, the offset of the first byte after the case head, where the background name begins.
constexpr size_t kCaseNameAt = 16 + 4 + 56;  // file head, case length, case head

INSTANTIATE_TEST_SUITE_P(
    Faults, WorkStateDamage,
    ::testing::Values(
        DamageRow{"wrong_magic", [](auto& b) { putWord(b, 0, 0x4B575854u); }},
        DamageRow{"count_zero", [](auto& b) { putWord(b, 4, 0); }},
        DamageRow{"count_two", [](auto& b) { putWord(b, 4, 2); }},
        DamageRow{"size_too_large", [](auto& b) { putWord(b, 8, wordAt(b, 8) + 1); }},
        DamageRow{"trailing_byte",
                  [](auto& b) {
                      // The size word is corrected after the extra byte, so the file size agrees
                      // with the head and only the case length can give the fault away.
                      b.push_back(0);
                      putWord(b, 8, static_cast<uint32_t>(b.size()));
                  }},
        DamageRow{"case_length_short_of_file", [](auto& b) { putWord(b, 16, wordAt(b, 16) - 2); }},
        DamageRow{"case_length_past_file", [](auto& b) { putWord(b, 16, wordAt(b, 16) + 4); }},
        DamageRow{"case_length_huge", [](auto& b) { putWord(b, 16, 0xFFFFFFF0u); }},
        DamageRow{"name_string_overruns",
                  [](auto& b) {
                      // The length of the name now claims far more text than the image holds,
                      // while the lengths of the file and the case remain right.
                      b[kCaseNameAt] = 0xFE;
                      b[kCaseNameAt + 1] = 0xFF;
                  }},
        DamageRow{"head_only",
                  [](auto& b) {
                      // The size word is set to the 16 bytes that are left, so the head agrees
                      // with the file; it must be refused because no case follows.
                      b.resize(16);
                      putWord(b, 8, 16);
                  }}),
    testsupport::RowName{});

// A main file cut short falls back to Bak, then to Old, and the copy used
// becomes the main file again.
struct CutRow {
    const char* name;
    size_t keep;  // bytes kept; kFromEnd counts back from the end
    // When true, keep is the number of bytes dropped: 1 leaves 499 of 500.
    bool fromEnd;
};
class WorkStateCut : public ::testing::TestWithParam<CutRow> {
protected:
    // The number in the row must be smaller than the image. Otherwise resize would lengthen the
    // image with zeros, or the subtraction would wrap round.
    size_t cut(size_t size) const { return GetParam().fromEnd ? size - GetParam().keep : GetParam().keep; }
    void writeCut(const std::filesystem::path& file, const RWorkState& state) {
        auto image = encodeWorkStateFile(state);
        image.resize(cut(image.size()));
        writeBytes(file, image);
    }
    // Declared before files_, which is built from its path.
    testsupport::ScratchDir dir_;
    WorkStateFiles files_{workStateDir(dir_.path())};
    // The three states differ in their background text, so comparing the loaded state shows which
    // copy it came from.
    const RWorkState main_ = wall(-1, u"main");
    const RWorkState bak_ = wall(1, u"bak");
    const RWorkState old_ = wall(-1, u"old");
};

TEST_P(WorkStateCut, FallsBackToBak) {
    writeCut(files_.mainFile(), main_);
    writeBytes(files_.bakFile(), encodeWorkStateFile(bak_));
    writeBytes(files_.oldFile(), encodeWorkStateFile(old_));
    // One load both returns the state and repairs the main file; the last check of this test reads
    // the repaired file back.
    const auto got = files_.load();
    EXPECT_EQ(got.from, EWorkStateCopy::Bak);
    ASSERT_TRUE(got.state);
    EXPECT_EQ(*got.state, bak_);
    EXPECT_EQ(fileBytes(files_.mainFile()), encodeWorkStateFile(bak_));
}

TEST_P(WorkStateCut, FallsBackToOldWhenBakIsCutToo) {
    writeCut(files_.mainFile(), main_);
    writeCut(files_.bakFile(), bak_);
    writeBytes(files_.oldFile(), encodeWorkStateFile(old_));
    const auto got = files_.load();
    EXPECT_EQ(got.from, EWorkStateCopy::Old);
    ASSERT_TRUE(got.state);
    EXPECT_EQ(*got.state, old_);
    // The repair takes the bytes of Old, the copy that was used, and not those of the damaged Bak.
    EXPECT_EQ(fileBytes(files_.mainFile()), encodeWorkStateFile(old_));
}

TEST_P(WorkStateCut, GivesNothingWhenEveryCopyIsCut) {
    writeCut(files_.mainFile(), main_);
    writeCut(files_.bakFile(), bak_);
    writeCut(files_.oldFile(), old_);
    const auto got = files_.load();
    EXPECT_EQ(got.from, EWorkStateCopy::None);
    EXPECT_FALSE(got.state);
    // The cut main file did exist before the load, so with no copy to replace it the load must
    // also take it away.
    EXPECT_FALSE(std::filesystem::exists(files_.mainFile()));
}

// The points follow the layout: 15 is one byte short of the head, 16 ends before the case length,
// 18 lies inside it and 20 ends after it. 50 falls in the case head, which runs from 20 to 76, and
// 77 is one byte into the name.
INSTANTIATE_TEST_SUITE_P(Points, WorkStateCut,
                         ::testing::Values(CutRow{"empty", 0, false}, CutRow{"in_head", 7, false},
                                           CutRow{"head_less_one", 15, false}, CutRow{"head_only", 16, false},
                                           CutRow{"in_case_length", 18, false}, CutRow{"case_length", 20, false},
                                           CutRow{"in_case_head", 50, false}, CutRow{"in_name", 77, false},
                                           CutRow{"in_last_viewer", 40, true}, CutRow{"last_byte", 1, true}),
                         testsupport::RowName{});

TEST(WorkStateFiles, MissingMainIsTakenFromBak) {
    testsupport::ScratchDir dir;
    WorkStateFiles files{workStateDir(dir.path())};
    const auto state = wall(0, u"bak");
    writeBytes(files.bakFile(), encodeWorkStateFile(state));
    const auto got = files.load();
    EXPECT_EQ(got.from, EWorkStateCopy::Bak);
    ASSERT_TRUE(got.state);
    // Kind 0 is a real value, the plain cycle, and must not be confused with -1 for none.
    EXPECT_EQ(got.state->CycleKind_n32, 0);
    EXPECT_TRUE(std::filesystem::exists(files.mainFile()));
}

TEST(WorkStateFiles, NoFolderLoadsNothing) {
    testsupport::ScratchDir dir;
    // The folder System is never made here, so loading must cope with a missing parent and report
    // that there is nothing.
    WorkStateFiles files{workStateDir(dir.path() / "System")};
    const auto got = files.load();
    EXPECT_EQ(got.from, EWorkStateCopy::None);
    EXPECT_FALSE(got.state);
}

TEST(WorkStateFiles, SaveCreatesTheMissingFolder) {
    testsupport::ScratchDir dir;
    WorkStateFiles files{workStateDir(dir.path() / "System")};
    const auto image = encodeWorkStateFile(wall(-1, u"first"));
    ASSERT_TRUE(files.save(image));
    EXPECT_EQ(fileBytes(files.mainFile()), image);
    EXPECT_EQ(fileBytes(files.bakFile()), image);
    // A first save has no earlier file to keep, so Old does not appear, while Main and Bak are
    // both written.
    EXPECT_FALSE(std::filesystem::exists(files.oldFile()));
    const auto got = files.load();
    EXPECT_EQ(got.from, EWorkStateCopy::Main);
}

TEST(WorkStateFiles, SavesKeepThePreviousCopyAsOld) {
    testsupport::ScratchDir dir;
    WorkStateFiles files{workStateDir(dir.path())};
    std::vector<std::vector<uint8_t>> images;
    for (const auto* name : {u"one", u"two", u"three", u"four"}) {
        images.push_back(encodeWorkStateFile(wall(-1, name)));
        ASSERT_TRUE(files.save(images.back()));
        EXPECT_EQ(fileBytes(files.mainFile()), images.back());
        EXPECT_EQ(fileBytes(files.bakFile()), images.back());
        // From the second save on, Old holds the image before the newest: after "three" is saved,
        // Main and Bak hold "three" and Old holds "two".
        if (images.size() > 1) {
            EXPECT_EQ(fileBytes(files.oldFile()), images[images.size() - 2]);
        }
    }
    // Counts the entries of the folder, which should be Main, Bak and Old alone.
    const auto leftovers = std::distance(std::filesystem::directory_iterator(files.folder()),
                                         std::filesystem::directory_iterator());
    EXPECT_EQ(leftovers, 3);  // no temporary file is left behind
}

TEST(WorkStateFiles, UnwritableFolderLeavesTheFilesAsTheyWere) {
    testsupport::ScratchDir dir;
    // A plain file where the folder should be: nothing can be created in it.
    writeBytes(dir.path() / "WorkState", std::vector<uint8_t>{1, 2, 3});
    // Takes the path of the plain file itself as its folder. The save must answer false, and the
    // three bytes must survive the attempt.
    WorkStateFiles files{dir.path() / "WorkState"};
    EXPECT_FALSE(files.save(encodeWorkStateFile(wall(-1, u"x"))));
    EXPECT_EQ(fileBytes(dir.path() / "WorkState"), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
