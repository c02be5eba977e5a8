#include "host/panel/lists/window_search.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/process.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/window_child.h"

namespace panel {
namespace {
using namespace std::chrono_literals;

constexpr uint32_t kNormal = 0x3060c0;

bool has(const std::vector<WindowListEntry>& entries, uint64_t window) {
    return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.handle == window; });
}

TEST(WindowSearch, ListsTheApplicationWindowOnlyAndNoticesItGo) {
    testsupport::TestWall wall{1, 1, 1024, 768};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const std::string d = wall.display();
    auto normal = std::make_unique<testsupport::WindowChild>(X_WINDOW_CHILD, d, kNormal, 10, 10, 320, 240,
                                                             std::vector<std::string>{"caption=Quarterly"});
    testsupport::WindowChild utility(X_WINDOW_CHILD, d, 0xff0000, 400, 10, 100, 100, {"type=utility"});
    testsupport::WindowChild unmapped(X_WINDOW_CHILD, d, 0xff0000, 400, 200, 100, 100, {"unmapped"});
    testsupport::WindowChild transient(X_WINDOW_CHILD, d, 0xff0000, 600, 10, 100, 100, {"transient"});
    testsupport::WindowChild host(X_WINDOW_CHILD, d, 0xff0000, 600, 200, 100, 100, {"caption=KWX_QDMX"});
    const uint64_t listed = normal->awaitWindow();
    const uint64_t others[] = {utility.awaitWindow(), unmapped.awaitWindow(), transient.awaitWindow(),
                               host.awaitWindow()};
    ASSERT_NE(listed, 0u);
    for (const uint64_t w : others) ASSERT_NE(w, 0u);
    const WindowFilterContext context{platform::currentExecutablePath(), {}};

    WindowSearchRound round;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            round = searchWindows({}, context);
            return has(round.added, listed);
        },
        5s));
    for (const uint64_t w : others) EXPECT_FALSE(has(round.added, w)) << w;
    const auto it = std::find_if(round.added.begin(), round.added.end(), [&](const auto& e) { return e.handle == listed; });
    EXPECT_EQ(it->caption, u"Quarterly");
    EXPECT_EQ(it->program, std::filesystem::path(X_WINDOW_CHILD).filename().u16string());
    EXPECT_EQ(it->width, 0) << "a new window is listed without its picture first";

    const auto thumb = windowThumbnail(uint32_t(listed));
    ASSERT_TRUE(thumb);
    ASSERT_EQ(thumb->width, 200);
    ASSERT_EQ(thumb->height, 150);
    EXPECT_TRUE(std::all_of(thumb->pixels.begin(), thumb->pixels.end(), [](uint32_t p) { return p == kNormal; }));

    // a tiled window is not added again; once closed its tile goes
    const std::set<uint32_t> tiled{uint32_t(listed)};
    round = searchWindows(tiled, context);
    EXPECT_FALSE(has(round.added, listed));
    EXPECT_TRUE(round.gone.empty());
    normal.reset();
    ASSERT_TRUE(testsupport::waitFor([&] { return !searchWindows(tiled, context).gone.empty(); }, 5s));
    EXPECT_EQ(searchWindows(tiled, context).gone, std::vector<uint32_t>{uint32_t(listed)});
    EXPECT_FALSE(windowThumbnail(uint32_t(listed))) << "a gone window has no picture";
}

}  // namespace
}  // namespace panel
