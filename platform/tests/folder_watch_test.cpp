#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/scratch.h"

namespace {

TEST(FolderWatch, SeesEntriesAddedRemovedAndRenamed) {
    testsupport::ScratchDir dir;
    platform::FolderWatch watch;
    ASSERT_TRUE(watch.works());
    ASSERT_TRUE(watch.watch(dir.path()));
    EXPECT_FALSE(watch.waitForChange(0));

    std::ofstream(dir.path() / "a.mp4") << "x";
    EXPECT_TRUE(watch.waitForChange(5000));
    EXPECT_FALSE(watch.waitForChange(0)) << "the events seen were not consumed";
    std::filesystem::rename(dir.path() / "a.mp4", dir.path() / "b.mp4");
    EXPECT_TRUE(watch.waitForChange(5000));
    std::filesystem::remove(dir.path() / "b.mp4");
    EXPECT_TRUE(watch.waitForChange(5000));
}

TEST(FolderWatch, MissingFolderIsNotWatched) {
    testsupport::ScratchDir dir;
    platform::FolderWatch watch;
    EXPECT_FALSE(watch.watch(dir.path() / "missing"));
}

}  // namespace
