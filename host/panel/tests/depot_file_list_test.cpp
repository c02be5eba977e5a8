// The panel's depot lists on a scratch folder: tiles follow the folder,
// companions go with their file, a folder that cannot be listed changes nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "common/base/window_messages.h"
#include "host/panel/lists/depot_file_list_view.h"
#include "host/panel/kit/label.h"
#include "platform/messages.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// The lister the host gives: nullopt for a folder that does not list.
std::optional<std::vector<fs::path>> listAll(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> out;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) out.push_back(it->path());
    if (ec) return std::nullopt;
    return out;
}

struct DepotFiles : ::testing::Test {
    DepotFiles() { testsupport::widgetApp(); }
    testsupport::ScratchDir dir;
    fs::path video = dir.path() / "Video";
    bool waitTiles(TDepotFileListView& view, size_t count, std::chrono::milliseconds within = 5s) {
        return testsupport::waitDelivering([&] { return view.Paths().size() == count; }, within);
    }
};

TEST_F(DepotFiles, TilesFollowTheFolderAndRemovedFilesTakeTheirCompanions) {
    for (auto n : {"a.mp4", "b.mp4", "c.mp4"}) touch(video / n);
    touch(video / "Ext" / "b.mp4.bmp");
    touch(video / "Ext" / "b.mp4.txt");
    touch(video / "Ext" / "b.mp4.s.bmp");
    TVideoFileListView view(nullptr, {video, listAll});
    view.StartSearch();
    ASSERT_TRUE(waitTiles(view, 3));
    EXPECT_EQ(view.Get_ViewItem(0)->Name_s16p(), QString::fromStdString((video / "a.mp4").string()));
    EXPECT_EQ(view.Get_ViewItem(0)->Label_tp()->text(), QStringLiteral("a.mp4"));
    EXPECT_EQ(view.Get_ViewItem(0)->size(), QSize(730, 128));

    fs::remove(video / "b.mp4");
    ASSERT_TRUE(waitTiles(view, 2, 30s)) << "the removed file's tile did not go";
    EXPECT_TRUE(testsupport::waitFor([&] {
        return !fs::exists(video / "Ext" / "b.mp4.bmp") && !fs::exists(video / "Ext" / "b.mp4.txt");
    }, 30s));
    touch(video / "d.mp4");
    EXPECT_TRUE(waitTiles(view, 3));
}

TEST_F(DepotFiles, APictureTakesOnlyItsThumbnail) {
    const auto image = dir.path() / "Image";
    touch(image / "p.png");
    touch(image / "Ext" / "p.png.bmp");
    touch(image / "Ext" / "p.png.txt");
    TImageFileListView view(nullptr, {image, listAll});
    view.StartSearch();
    ASSERT_TRUE(waitTiles(view, 1));
    fs::remove(image / "p.png");
    ASSERT_TRUE(waitTiles(view, 0));
    EXPECT_TRUE(testsupport::waitFor([&] { return !fs::exists(image / "Ext" / "p.png.bmp"); }, 2s));
    EXPECT_TRUE(fs::exists(image / "Ext" / "p.png.txt"));
}

// Renamed away, then a file in its place: tiles and caches stay; an empty
// folder that lists still empties the list.
TEST_F(DepotFiles, AFolderThatCannotBeListedChangesNothing) {
    touch(video / "a.mp4");
    touch(video / "Ext" / "a.mp4.bmp");
    TVideoFileListView view(nullptr, {video, listAll, 100ms});
    view.StartSearch();
    ASSERT_TRUE(waitTiles(view, 1));
    fs::rename(video, dir.path() / "away");
    touch(video);
    EXPECT_FALSE(waitTiles(view, 0, 1s));
    EXPECT_TRUE(fs::exists(dir.path() / "away" / "Ext" / "a.mp4.bmp"));
    fs::remove(video);
    fs::create_directories(video);
    EXPECT_TRUE(waitTiles(view, 0));
}

// The round is the list's own kind's message, applied after its pause: the
// picture list's number does nothing to the video list, and a round that
// comes twice adds its files once.
TEST_F(DepotFiles, ARoundIsAppliedByItsOwnMessageAfterThePause) {
    touch(video / "Ext" / "old.mp4.bmp");
    touch(video / "Ext" / "old.mp4.txt");
    TVideoFileListView view(nullptr, {video, {}});
    view.Add(video / "old.mp4");
    const RDepotFileChange round{{video / "new.mp4"}, {video / "old.mp4"}};
    const RDepotFileChange pictures{{video / "picture.png"}, {}};
    platform::postMessage(&view, kMsgListItemsWaiting, kListItemsImages, 1, platform::makePayload(pictures));
    platform::postMessage(&view, kMsgListItemsWaiting, kListItemsVideos, 2, platform::makePayload(round));
    EXPECT_FALSE(testsupport::waitDelivering([&] { return view.Paths().size() != 1; }, 300ms))
        << "applied before its pause";
    EXPECT_EQ(view.Paths(), std::vector<fs::path>{video / "old.mp4"});
    ASSERT_TRUE(testsupport::waitDelivering([&] { return view.Paths() == std::vector<fs::path>{video / "new.mp4"}; }, 2s));
    EXPECT_FALSE(fs::exists(video / "Ext" / "old.mp4.bmp"));
    EXPECT_FALSE(fs::exists(video / "Ext" / "old.mp4.txt"));
    platform::postMessage(&view, kMsgListItemsWaiting, kListItemsVideos, 3, platform::makePayload(round));
    EXPECT_FALSE(testsupport::waitDelivering([&] { return view.Paths().size() != 1; }, 1s)) << "a file tiled twice";
}

TEST_F(DepotFiles, DeleteByIndexAndPath) {
    TVideoFileListView view(nullptr, {video, {}});
    view.Add(video / "a.mp4");
    view.Add(video / "b.mp4");
    view.Add(video / "c.mp4");
    view.Delete(video / "b.mp4");
    view.Delete(7);
    EXPECT_EQ(view.Paths(), (std::vector<fs::path>{video / "a.mp4", video / "c.mp4"}));
    view.Delete(0);
    EXPECT_EQ(view.Paths(), std::vector<fs::path>{video / "c.mp4"});
    view.Clear();
    EXPECT_TRUE(view.Paths().empty());
}

}  // namespace
