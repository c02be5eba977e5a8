// The folder reader over a real scratch tree: what the directory-tree server
// and the kit's folder tree both list.
#include "common/base/folder_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "testsupport/file_rights.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;

namespace {

struct ReadCase {
    const char* name;
    const char* folder;                  // relative to the scratch tree
    std::vector<const char*> expected;   // relative paths, in the order read
    bool readable;
};

class FolderReader : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override {
        for (const char* folder : {"top/b", "top/a/deep", "top/C", "empty", "closed/inner"})
            fs::create_directories(root.path() / folder);
        std::ofstream(root.path() / "top" / "file.txt") << "x";
        fs::create_symlink(root.path() / "top" / "a", root.path() / "top" / "link_to_a");
        fs::create_symlink(root.path() / "missing", root.path() / "top" / "dangling");
        ASSERT_EQ(::chmod((root.path() / "closed").c_str(), 0), 0);
    }
    void TearDown() override { ::chmod((root.path() / "closed").c_str(), 0755); }

    testsupport::ScratchDir root;
};

TEST_P(FolderReader, ListsSortedSubfoldersOnlyOrNothingWhenUnreadable) {
    const ReadCase& c = GetParam();
    testsupport::ObeyFileModes modes;
    ASSERT_TRUE(modes.holds());
    const fs::path folder = root.path() / c.folder;
    const auto got = dirtree::readSubfolders(folder);
    ASSERT_EQ(got.has_value(), c.readable);
    EXPECT_EQ(dirtree::hasSubfolder(folder), !c.expected.empty());
    if (!got) return;
    std::vector<fs::path> expected;
    for (const char* relative : c.expected) expected.push_back(root.path() / relative);
    EXPECT_EQ(*got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderReader,
    ::testing::Values(
        // A link to a folder is a folder; a dangling link and a file are not.
        ReadCase{"folders_and_links_by_name", "top", {"top/C", "top/a", "top/b", "top/link_to_a"}, true},
        ReadCase{"empty", "empty", {}, true},
        ReadCase{"unreadable", "closed", {}, false},
        ReadCase{"missing", "nowhere", {}, false},
        ReadCase{"a_file", "top/file.txt", {}, false}),
    testsupport::RowName{});

TEST(FolderReaderNames, RootShowsItsWholePathOthersTheirLastName) {
    EXPECT_EQ(dirtree::folderDisplayName("/"), "/");
    EXPECT_EQ(dirtree::folderDisplayName("/home/wall"), "wall");
}

}  // namespace
