// The depot's lists on a scratch depot: what the rescan notices, which names
// each kind keeps, deleting with companions, and which paths are depot paths.
#include <gtest/gtest.h>

#include <memory>

#include "host/core/depot/depot_scan.h"
#include "host/core/depot/material_depot_manager.h"
#include "host/core/tests/depot_rig.h"
#include "testsupport/row_name.h"

using namespace depotrig;
using testsupport::patternBytes;
using testsupport::waitFor;

namespace {

// Starts the depot on request rather than in SetUp, so a test can lay out files before the first
// pass. In these tests type 0 is video, 1 pictures and 3 Word files.
class DepotLists : public ::testing::Test {
protected:
    void start(std::chrono::milliseconds period = std::chrono::seconds(6)) {
        depot = std::make_unique<TMaterialDepotManager>(TMaterialDepotManager::Settings{host.path(), period});
    }
    // Copies the current list. It must only be called for types that have one, as
    // GetMaterialFileList returns null for a type such as 7.
    depot::FileList names(uint8_t type) { return *depot->GetMaterialFileList(type); }

    testsupport::ScratchDir host;
    fs::path video = hostpaths::videoDepotDir(host.path());
    fs::path image = hostpaths::imageDepotDir(host.path());
    fs::path office = hostpaths::officeDepotDir(host.path());
    std::unique_ptr<TMaterialDepotManager> depot;
};

TEST_F(DepotLists, CreatesItsFolders) {
    start();
    for (const auto& folder : {video / "Ext", image / "Ext", office}) EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_EQ(depot->GetMaterialDepotPath(3), office);
    // A type without a folder gives an empty path, not an error.
    EXPECT_TRUE(depot->GetMaterialDepotPath(5).empty());
}

// The default period: only the folder watch makes this quick, and the
// deadline still covers a platform where watching fails.
TEST_F(DepotLists, RescanNoticesAddedAndRemovedFiles) {
    writeFile(video / "a.mp4", patternBytes(100));
    start();
    ASSERT_TRUE(waitFor([&] { return names(0) == depot::FileList{video / "a.mp4"}; }, 15s));
    // Taken once the list has its first file; until a list changes its stamp is the default time
    // point.
    const auto firstStamp = depot->GetUpdateTime(0);
    EXPECT_NE(firstStamp, std::chrono::system_clock::time_point{});

    writeFile(video / "b.mp4", patternBytes(200));
    writeFile(office / "w.docx", patternBytes(300));
    ASSERT_TRUE(waitFor([&] { return names(0).size() == 2 && names(3).size() == 1; }, 15s));
    EXPECT_EQ(names(0), (depot::FileList{video / "a.mp4", video / "b.mp4"}));
    // Not strictly greater, so that two changes within one clock tick still pass.
    EXPECT_GE(depot->GetUpdateTime(0), firstStamp);
    // 100 + 200 + 300 bytes over both kinds. It is polled by itself, since the sizes may follow
    // the names a little later.
    EXPECT_TRUE(waitFor([&] { return depot->GetTotalFileSize() == 600; }, 15s));

    // A thumbnail that comes later joins the sizes, though no name changed.
    writeFile(video / "Ext" / "a.mp4.bmp", patternBytes(50));
    // The sizes form one flat list in name order, with a companion's size right after its file's:
    // a.mp4 100, its thumbnail 50, b.mp4 200. Code that pairs sizes with names by index has to
    // allow for this.
    EXPECT_TRUE(waitFor([&] { return depot->GetFileSizeList(0) == std::vector<uint64_t>{100, 50, 200}; }, 15s));

    fs::remove(video / "a.mp4");
    fs::remove(office / "w.docx");
    ASSERT_TRUE(waitFor([&] { return names(0).size() == 1 && names(3).empty(); }, 15s));
    EXPECT_EQ(names(0), depot::FileList{video / "b.mp4"});
    // Only b.mp4 counts now; the 50 bytes of the thumbnail left the total along with its video.
    EXPECT_TRUE(waitFor([&] { return depot->GetTotalFileSize() == 200; }, 15s));
}

TEST_F(DepotLists, EmptyFolderOverAnEmptyListKeepsTheStamp) {
    start(std::chrono::milliseconds(50));
    writeFile(image / "p.png", patternBytes(10));  // a pass that surely ran after start
    ASSERT_TRUE(waitFor([&] { return names(1).size() == 1; }, 15s));
    // Finding nothing in a folder whose list is already empty is no change, so the video stamp
    // stays at its default although passes have run.
    EXPECT_EQ(depot->GetUpdateTime(0), std::chrono::system_clock::time_point{});
    EXPECT_EQ(depot->GetUpdateTime(7), std::chrono::system_clock::time_point{});
    // Null tells an unknown type apart from a known type whose list is empty.
    EXPECT_EQ(depot->GetMaterialFileList(7), nullptr);
}

// Sizes are 64-bit: a sparse video past 4 GiB counts whole.
TEST_F(DepotLists, SizesPastFourGibibytesCountWhole) {
    // 5368709123 bytes. Cut to 32 bits this would read as 1073741827, a believable size, so both
    // size calls are compared with the exact value.
    const uint64_t big = (5ull << 30) + 3;
    fs::create_directories(video);
    { std::ofstream(video / "big.mp4", std::ios::binary); }
    // Grows the empty file without writing its contents, so where the file system supports sparse
    // files the test needs hardly any disk space.
    fs::resize_file(video / "big.mp4", big);
    start();
    ASSERT_TRUE(waitFor([&] { return names(0).size() == 1; }, 15s));
    EXPECT_EQ(depot->GetFileSizeList(0), std::vector<uint64_t>{big});
    EXPECT_EQ(depot->GetTotalFileSize(), big);
}

// One file name judged for one kind; type is also the index into kDepotKinds, so it must be in
// that table's range.
struct ListedName {
    const char* name;
    const char* file;
    uint8_t type;
    bool listed;
};
class KindName : public ::testing::TestWithParam<ListedName> {};

TEST_P(KindName, IsListedByItsExtension) {
    // Judges the name alone; no file has to exist.
    EXPECT_EQ(depot::acceptsName(depot::kDepotKinds[GetParam().type], GetParam().file), GetParam().listed);
}

// The last extension must equal a listed one as a whole, in any letter case. Parts of one (mp, m4,
// peg) and two patterns joined by a semicolon fail, which a plain text search in a pattern list
// would let through. ppt and xls pass as extensions in their own right, not as beginnings of
// longer ones. The "~$" mark rules out a Word lock file but means nothing for a video.
INSTANTIATE_TEST_SUITE_P(Names, KindName,
                         ::testing::Values(ListedName{"video", "clip.mp4", 0, true},
                                           ListedName{"upper_case_extension", "CLIP.MKV", 0, true},
                                           ListedName{"last_extension_counts", "clip.mp4.txt", 0, false},
                                           ListedName{"no_extension", "clip", 0, false},
                                           ListedName{"picture", "p.jpeg", 1, true},
                                           ListedName{"picture_as_video", "p.png", 0, false},
                                           ListedName{"word", "w.docx", 3, true},
                                           ListedName{"word_lock_file", "~$w.docx", 3, false},
                                           ListedName{"lock_mark_in_video", "~$clip.mp4", 0, true},
                                           ListedName{"excel_macro", "e.xlsm", 4, true},
                                           ListedName{"dot", ".", 0, false},
                                           ListedName{"upper_case_mp4", "clip.MP4", 0, true},
                                           ListedName{"mixed_case_mpg4", "clip.mPg4", 0, true},
                                           ListedName{"prefix_of_mp4", "clip.mp", 0, false},
                                           ListedName{"prefix_of_m4v", "clip.m4", 0, false},
                                           ListedName{"prefix_of_mpeg", "clip.mpe", 0, false},
                                           ListedName{"suffix_of_mpeg", "clip.peg", 0, false},
                                           ListedName{"shortest_video", "clip.ts", 0, true},
                                           ListedName{"one_letter_of_ts", "clip.t", 0, false},
                                           ListedName{"bare_dot", "clip.", 0, false},
                                           ListedName{"two_patterns_joined", "clip.mp4;*", 0, false},
                                           ListedName{"prefix_of_jpeg", "p.jp", 1, false},
                                           ListedName{"prefix_of_pptx", "s.ppt", 2, true},
                                           ListedName{"prefix_of_xlsm", "e.xls", 4, true},
                                           ListedName{"prefix_of_xls", "e.xl", 4, false},
                                           ListedName{"dotdot", "..", 0, false}),
                         testsupport::RowName());

TEST(DepotScan, ListsPlainFilesOnlyInNameOrder) {
    testsupport::ScratchDir dir;
    writeFile(dir.path() / "b.mp4", {1});
    writeFile(dir.path() / "a.mp4", {1});
    writeFile(dir.path() / "outside.mp4", {1});
    fs::create_directories(dir.path() / "inner" / "folder.mp4");
    // The link has a fitting name and leads to a plain file, and folder.mp4 has a fitting name
    // too, so each can only be left out for what it is. The link's target lies outside the listed
    // folder.
    fs::create_symlink(dir.path() / "outside.mp4", dir.path() / "inner" / "link.mp4");
    writeFile(dir.path() / "inner" / "c.mp4", {1});
    EXPECT_EQ(depot::listFolder(dir.path() / "inner", depot::kDepotKinds[0]), depot::FileList{dir.path() / "inner" / "c.mp4"});
}

// Not listed differs from empty: the first keeps lists, the second empties them.
TEST(DepotScan, SaysWhenAFolderIsNotListed) {
    testsupport::ScratchDir dir;
    fs::create_directories(dir.path() / "empty");
    writeFile(dir.path() / "file", {1});
    EXPECT_EQ(depot::listFolder(dir.path() / "empty", depot::kDepotKinds[0]), depot::FileList{});
    // A missing folder and a path that is a file both give an empty optional, where the empty
    // folder above gives a list with no entries.
    EXPECT_EQ(depot::listFolder(dir.path() / "missing", depot::kDepotKinds[0]), std::nullopt);
    EXPECT_EQ(depot::listFolder(dir.path() / "file", depot::kDepotKinds[0]), std::nullopt);
}

TEST_F(DepotLists, TakesExtensionsWholeAndWithoutCase) {
    // All three files are there before the depot starts, so a rescan that accepted parts of an
    // extension would list more than one and the wait would fail.
    writeFile(video / "clip.MP4", patternBytes(10));
    writeFile(video / "clip.mp", patternBytes(10));
    writeFile(video / "clip.m4", patternBytes(10));
    start(std::chrono::milliseconds(50));
    ASSERT_TRUE(waitFor([&] { return names(0).size() == 1; }, 15s));
    EXPECT_EQ(names(0), depot::FileList{video / "clip.MP4"});
}

// A folder gone or replaced by a file keeps its names and sizes, and deletes
// nothing; once it is back, an empty folder empties the list.
TEST_F(DepotLists, AFolderThatCannotBeListedChangesNothing) {
    writeFile(video / "a.mp4", patternBytes(100));
    writeFile(video / "Ext" / "a.mp4.bmp", patternBytes(5));
    start(std::chrono::milliseconds(50));
    // Names and sizes must both be known before the folder is taken away, or there would be
    // nothing to keep.
    ASSERT_TRUE(waitFor([&] { return depot->GetFileSizeList(0) == std::vector<uint64_t>{100, 5}; }, 15s));
    const auto moved = host.path() / "video-away";
    fs::rename(video, moved);
    writeFile(image / "p.png", patternBytes(10));  // a pass that surely ran after the rename
    ASSERT_TRUE(waitFor([&] { return names(1).size() == 1; }, 15s));
    // The second way to be unlistable: a plain file now stands where the folder was. The new
    // picture after it again marks a pass that ran later.
    writeFile(video, patternBytes(1));
    writeFile(image / "q.png", patternBytes(10));
    ASSERT_TRUE(waitFor([&] { return names(1).size() == 2; }, 15s));
    EXPECT_EQ(names(0), depot::FileList{video / "a.mp4"});
    EXPECT_EQ(depot->GetFileSizeList(0), (std::vector<uint64_t>{100, 5}));
    // The thumbnail went along with the renamed folder and must still be there; losing sight of
    // a.mp4 is no reason to clear away its companions.
    EXPECT_TRUE(fs::exists(moved / "Ext" / "a.mp4.bmp"));
    fs::remove(video);
    fs::create_directories(video);
    // The same absence of a.mp4 now counts, because this time the folder could be read.
    EXPECT_TRUE(waitFor([&] { return names(0).empty(); }, 15s));
}

// Deleting: the file and, for videos and pictures, all three companions;
// refused for paths outside the type's folder, which stay untouched.
struct Deletion {
    const char* name;
    const char* file;  // below the host folder
    uint8_t type;
    bool result;
    std::vector<const char*> gone;  // below the host folder
    std::vector<const char*> kept;
};

class DeleteFile : public DepotLists, public ::testing::WithParamInterface<Deletion> {};

TEST_P(DeleteFile, RemovesTheFileWithItsCompanionsInsideItsFolderOnly) {
    const auto& row = GetParam();
    // Each row starts from this same full set, so what a deletion must leave alone is as visible
    // as what it removes.
    for (const char* f : {"MaterialFiles/Image/p.png", "MaterialFiles/Image/Ext/p.png.bmp",
                          "MaterialFiles/Image/Ext/p.png.txt", "MaterialFiles/Image/Ext/p.png.s.bmp",
                          "MaterialFiles/Video/v.mp4", "MaterialFiles/Video/Ext/v.mp4.txt",
                          "MaterialFiles/Office/w.docx", "MaterialFiles/Office/Ext/w.docx.bmp", "outside.png"})
        writeFile(host.path() / f, {1, 2, 3});
    start();
    // Rows with ".." are passed unresolved; the depot has to work out where they lead.
    EXPECT_EQ(depot->DeleteMaterialFile(host.path() / row.file, row.type), row.result);
    for (const char* f : row.gone) EXPECT_FALSE(fs::exists(host.path() / f)) << f;
    for (const char* f : row.kept) EXPECT_TRUE(fs::exists(host.path() / f)) << f;
    // A refusal is counted exactly once, and a deletion that found little or nothing to remove
    // isn't counted as one.
    EXPECT_EQ(depot->stats().refusedPaths, row.result ? 0u : 1u);
}

// True means the path was allowed, not that a file was there: gone.mp4 is missing and still gives
// true. Companions that don't exist are no failure either, as v.mp4 has just one of its three. An
// Office file leaves its Ext neighbour in place. The ".." row climbs from MaterialFiles/Image to
// the host folder and so names outside.png, and a picture deleted as type 0 is refused because it
// isn't in the video folder.
INSTANTIATE_TEST_SUITE_P(
    Deletions, DeleteFile,
    ::testing::Values(
        Deletion{"picture_and_companions", "MaterialFiles/Image/p.png", 1, true,
                 {"MaterialFiles/Image/p.png", "MaterialFiles/Image/Ext/p.png.bmp",
                  "MaterialFiles/Image/Ext/p.png.txt", "MaterialFiles/Image/Ext/p.png.s.bmp"},
                 {"MaterialFiles/Video/v.mp4"}},
        Deletion{"video_with_companions_missing", "MaterialFiles/Video/v.mp4", 0, true,
                 {"MaterialFiles/Video/v.mp4", "MaterialFiles/Video/Ext/v.mp4.txt"}, {"MaterialFiles/Image/p.png"}},
        Deletion{"companions_of_a_missing_file", "MaterialFiles/Video/gone.mp4", 0, true, {},
                 {"MaterialFiles/Video/v.mp4"}},
        Deletion{"office_file_alone", "MaterialFiles/Office/w.docx", 3, true, {"MaterialFiles/Office/w.docx"},
                 {"MaterialFiles/Office/Ext/w.docx.bmp"}},
        Deletion{"outside_the_depot", "outside.png", 1, false, {}, {"outside.png"}},
        Deletion{"out_by_dotdot", "MaterialFiles/Image/../../outside.png", 1, false, {}, {"outside.png"}},
        Deletion{"other_types_folder", "MaterialFiles/Image/p.png", 0, false, {},
                 {"MaterialFiles/Image/p.png", "MaterialFiles/Image/Ext/p.png.bmp"}},
        Deletion{"type_without_folder", "MaterialFiles/Image/p.png", 6, false, {}, {"MaterialFiles/Image/p.png"}}),
    testsupport::RowName());

struct DepotPathCase {
    const char* name;
    // A function rather than a path, because the table is built before any test has made its
    // scratch folder.
    std::function<fs::path(const fs::path& host)> path;
    bool inside;
};
class DepotPath : public DepotLists, public ::testing::WithParamInterface<DepotPathCase> {};

TEST_P(DepotPath, IsTheCanonicalPathInsideTheDepot) {
    start();
    // Only folders exist at this point, so the row that expects true shows that a path counts as
    // inside even when no such file is there.
    EXPECT_EQ(depot->IsDepotPath(GetParam().path(host.path())), GetParam().inside);
}

// The ".." row resolves to x in the host folder, outside the depot. MaterialFilesOld begins with
// the depot's name, so comparing the paths as plain text would wrongly accept it; whole path parts
// have to match, letter case included. A relative path is refused even though its parts look
// right.
INSTANTIATE_TEST_SUITE_P(
    Paths, DepotPath,
    ::testing::Values(
        DepotPathCase{"empty", [](const fs::path&) { return fs::path(); }, false},
        DepotPathCase{"office_file", [](const fs::path& h) { return h / "MaterialFiles/Office/w.docx"; }, true},
        DepotPathCase{"other_letter_case", [](const fs::path& h) { return h / "materialfiles/Office/w.docx"; },
                      false},
        DepotPathCase{"out_by_dotdot", [](const fs::path& h) { return h / "MaterialFiles/Office/../../x"; }, false},
        DepotPathCase{"relative", [](const fs::path&) { return fs::path("MaterialFiles/Office/w.docx"); }, false},
        DepotPathCase{"name_that_starts_alike", [](const fs::path& h) { return h / "MaterialFilesOld/x"; },
                      false}),
    testsupport::RowName());

}  // namespace
