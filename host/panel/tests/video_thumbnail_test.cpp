// Video thumbnails through a fake reeldeck that logs its starts: a cached
// picture starts none, one that writes gives picture and info, one that
// never writes is given up on (sooner without its window) and ended.
#include <gtest/gtest.h>

#include <fstream>

#include "host/panel/lists/depot_file_list_view.h"
#include "host/panel/kit/label.h"
#include "host/panel/tiles/video_thumbnail.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Checks when a thumbnail request starts the external program, what comes back from it, and that
// no child outlives a failed request. The fixture copies the fake program into its own scratch
// tree, so each test has a separate log and its processes can be found by their path. Tests call
// videoThumbnail() directly, or through the list view to see the result arrive in a tile, and then
// read starts() to count the launches.
struct Reeldeck : ::testing::Test {
    Reeldeck() {
        testsupport::widgetApp();
        fs::create_directories(program.parent_path());
        fs::copy_file(FAKE_REELDECK, program);
        fs::create_directories(video / "Ext");
    }
    // This body runs before the members are destroyed, so leftover children are ended while their
    // folder still exists.
    ~Reeldeck() override { testsupport::endProcessesRunningFrom(dir.path()); }
    std::vector<std::string> starts() const {
        // If the program never ran there is no log, and the failed open gives an empty list.
        std::ifstream in(program.parent_path() / "reeldeck.log");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    fs::path clip(const std::string& name) const {
        std::ofstream(video / name) << "x";
        return video / name;
    }
    // Declared first because the paths below are built from it, and settings in turn from program.
    testsupport::ScratchDir dir;
    fs::path program = dir.path() / "Bin" / "Ruqo" / "reeldeck";
    fs::path video = dir.path() / "Video";
    ReeldeckSettings settings{program};
    std::function<bool()> never = [] { return false; };
};

TEST_F(Reeldeck, ACachedThumbnailStartsNone) {
    const auto file = clip("a.mp4");
    // The cached picture's name is the full clip name plus .bmp, inside Ext. The fixture makes
    // that folder because QImage::save() does not.
    QImage(8, 6, QImage::Format_RGB32).save(QString::fromStdString((video / "Ext" / "a.mp4.bmp").string()), "BMP");
    ASSERT_TRUE(videoThumbnail(file, settings, never));
    EXPECT_TRUE(starts().empty());
}

TEST_F(Reeldeck, OneThatWritesGivesTheTilePictureAndInfo) {
    const auto file = clip("writes clip.mp4");
    TVideoFileListView view(nullptr, {video, [](const fs::path& f) -> std::optional<std::vector<fs::path>> {
                                          std::vector<fs::path> all;
                                          for (const auto& e : fs::directory_iterator(f))
                                              if (e.is_regular_file()) all.push_back(e.path());
                                          return all;
                                      },
                                      std::chrono::milliseconds(2000),
                                      [this](const fs::path& f, const std::function<bool()>& stop) {
                                          return videoThumbnail(f, settings, stop);
                                      }});
    view.StartSearch();
    ASSERT_TRUE(testsupport::waitDelivering([&] {
        // The count is tested first so that item 0 is not asked for while the list is still empty.
        return view.ItemCount_n32p() == 1 && !view.Get_ViewItem(0)->Info_tp()->text().isEmpty();
    }, 15s));
    EXPECT_EQ(view.Get_ViewItem(0)->Info_tp()->text(), QStringLiteral("00:01:05 640x480 25fps"));
    // One start only, with the title stripped of its extension and the space in the path kept
    // intact.
    EXPECT_EQ(starts(), std::vector<std::string>{";writes clip;" + file.string() + ";"});
}

struct GiveUp {
    const char* video;
    std::chrono::milliseconds least;  // the patience it is owed; a busy machine only adds to it
};

TEST_F(Reeldeck, OneThatWritesNothingIsGivenUpOnAndEnded) {
    for (const GiveUp& c : {GiveUp{"silent.mp4", 5500ms}, GiveUp{"claims.mp4", 29s}}) {
        const auto file = clip(c.video);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(videoThumbnail(file, settings, never)) << c.video;
        EXPECT_GE(std::chrono::steady_clock::now() - start, c.least) << c.video;
        EXPECT_TRUE(testsupport::processesRunningFrom(dir.path()).empty()) << c.video << ": its child still runs";
    }
    // One start per clip: a silent program is not tried a second time.
    EXPECT_EQ(starts().size(), 2u);
}

TEST_F(Reeldeck, APathWithASemicolonStartsNone) {
    // Semicolons separate the fields of a start, as the logged line above shows, so this name
    // would split into two.
    EXPECT_FALSE(videoThumbnail(clip("a;b.mp4"), settings, never));
    EXPECT_TRUE(starts().empty());
}

}  // namespace
