// The panel's depot lists with the depot's own listing: the same names the
// depot keeps, extensions matched whole and without case.
#include <gtest/gtest.h>

#include <fstream>

#include "host/core/depot/depot_kinds.h"
#include "host/core/port/panel_list_routes.h"
#include "host/panel/lists/depot_file_list_view.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(DepotFileViews, TakeTheDepotsNamesOnly) {
    testsupport::widgetApp();
    testsupport::ScratchDir dir;
    const auto video = dir.path() / "Video";
    fs::create_directories(video);
    for (auto n : {"clip.MP4", "clip.mp", "clip.m4", "b.mkv"}) std::ofstream(video / n) << "x";
    panel::TVideoFileListView view(nullptr, {video, depotLister(depot::kDepotKinds[0])});
    view.StartSearch();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return view.Paths().size() == 2; }, 5s));
    EXPECT_EQ(view.Paths(), (std::vector<fs::path>{video / "b.mkv", video / "clip.MP4"}));
}

}  // namespace
