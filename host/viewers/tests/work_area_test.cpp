// A work-area command (545) as the host carries it out: the dispatch stores
// the area and lays the background on it, the main window gets 3026 and the
// viewers are laid again from their fractions, on a real wall.
#include <gtest/gtest.h>

#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "host/core/start/main_form.h"
#include "host/core/tests/command_port_rig.h"
#include "host/core/port/viewer_command_dispatch.h"
#include "host/core/port/wall_command.h"
#include "host/viewers/tests/viewer_rig.h"

using namespace std::chrono_literals;

namespace viewers::testing {
namespace {

TEST(WorkAreaCommand, LaysEverySplitViewerInItsCellOfTheNewArea) {
    WallRig wall(gridLayout(1, 1));
    wall.face().SplitViewer(wall.viewers()[0], 2, 2);
    int resets = 0;
    ViewerCommandDispatch* dispatch = nullptr;
    TMainForm::Hooks hooks;
    hooks.viewerCommand = [&](platform::MessageEvent& m) { dispatch->handle(m); };
    hooks.workAreaReset = [&] {
        wall.face().ResetAllWindowViewer();
        ++resets;
    };
    TMainForm form({}, std::move(hooks), nullptr, nullptr);
    ViewerCommandDispatch::Links links;
    links.postToMainWindow = [&](int m, int64_t w, int64_t l) { return platform::postMessage(&form, m, w, l); };
    ViewerCommandDispatch carried(*wall.engine, wall.geometry.get(), std::move(links));
    dispatch = &carried;

    common::ByteWriter area;
    for (int32_t edge : {100, 50, 1060, 590}) area.i32(edge);
    auto datagram = cmdtest::peerMessage(kMainCommand, 545, kComponentControlServer, area.take());
    datagram[18] = 1;  // Value_n16 >= 1: the limit is on
    ASSERT_TRUE(platform::postMessage(&form, kMsgWallCommand, 0, 0,
                                      platform::makePayload(RWallCommand{std::move(datagram), {}})));
    ASSERT_TRUE(waitDelivering([&] { return resets == 1; }, 5s)) << "no 3026 after the work-area command";

    EXPECT_EQ(wall.background().clientRect(), (TRect{0, 0, 960, 540}));
    std::vector<TRect> cells;
    for (TWindowViewer* v : wall.viewers()) cells.push_back(wall.face().clientBoundsOf(v));
    EXPECT_EQ(cells, (std::vector<TRect>{{0, 0, 480, 270}, {480, 0, 960, 270}, {0, 270, 480, 540}, {480, 270, 960, 540}}));
}

}  // namespace
}  // namespace viewers::testing
