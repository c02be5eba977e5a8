#include "host/panel/lists/window_list_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/base/window_messages.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "testsupport/test_wall.h"
#include "testsupport/qt_app.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"
#include "testsupport/window_manager.h"
#include "testsupport/window_child.h"

namespace panel {
namespace {
using namespace std::chrono_literals;

constexpr uint32_t kNormal = 0x3060c0;

// What a control server reads from one 207 message.
struct SentItem {
    uint32_t handle = 0;
    int width = 0, height = 0;
    uint32_t firstPixel = 0;  // 0x00RRGGBB of the top-left pixel
};
struct SentList {
    uint16_t subType = 0;
    int32_t count = -1;
    size_t size = 0;
    std::vector<SentItem> items;
    bool whole = false;  // every byte accounted for
};

template <class T>
T at(const std::vector<uint8_t>& b, size_t o) {
    T v{};
    std::memcpy(&v, b.data() + o, sizeof v);
    return v;
}

SentList decode(const std::vector<uint8_t>& m) {
    SentList s;
    s.size = m.size();
    if (m.size() < 24 || at<uint16_t>(m, 0) != 0x4B57 || at<uint32_t>(m, 4) != m.size()) return s;
    s.subType = at<uint16_t>(m, 10);
    s.count = at<int32_t>(m, 20);
    size_t o = 24;
    while (o + 4 <= m.size()) {
        SentItem item;
        item.handle = at<uint32_t>(m, o);
        o += 4;
        for (int i = 0; i < 2; ++i) {
            if (o + 2 > m.size()) return s;
            o += 2 + at<uint16_t>(m, o);
        }
        if (o + 5 > m.size()) return s;
        item.width = at<uint16_t>(m, o);
        item.height = at<uint16_t>(m, o + 2);
        o += 5;
        const size_t pixels = size_t(item.width) * item.height * 3;
        if (o + pixels > m.size()) return s;
        if (pixels) {  // bottom row first: the top-left pixel opens the last row
            const size_t top = o + size_t(item.height - 1) * item.width * 3;
            item.firstPixel = uint32_t(m[top]) | uint32_t(m[top + 1]) << 8 | uint32_t(m[top + 2]) << 16;
        }
        o += pixels;
        s.items.push_back(item);
    }
    s.whole = o == m.size();
    return s;
}

struct Recorder {
    std::mutex mutex;
    std::vector<SentList> sent;
    bool loggedIn = true;
    TWindowListView::Links links() {
        TWindowListView::Links l;
        l.controlServerLoggedIn = [this] { return loggedIn; };
        l.sendToBXOG = [this](std::span<const uint8_t> m) {
            std::lock_guard lock(mutex);
            sent.push_back(decode({m.begin(), m.end()}));
            return int32_t(m.size());
        };
        return l;
    }
    std::vector<SentList> all() {
        std::lock_guard lock(mutex);
        return sent;
    }
};

void checkFilterTable(const std::string& d) {
    auto normal = std::make_unique<testsupport::WindowChild>(X_WINDOW_CHILD, d, kNormal, 10, 10, 320, 240,
                                                             std::vector<std::string>{"caption=Quarterly"});
    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    const Case refused[] = {
        {"utility", {"type=utility"}},  {"unmapped", {"unmapped"}},           {"transient", {"transient"}},
        {"host", {"caption=KWX_QDMX"}}, {"sub-controller", {"caption=KWX_QDMX_QFW"}},
    };
    std::vector<std::unique_ptr<testsupport::WindowChild>> others;
    for (const auto& c : refused)
        others.push_back(std::make_unique<testsupport::WindowChild>(X_WINDOW_CHILD, d, 0xff0000, 400, 10, 100, 100,
                                                                    c.options));
    // a window destroyed while the round reads it: gone before its geometry
    auto vanishing = std::make_unique<testsupport::WindowChild>(X_WINDOW_CHILD, d, 0xff0000, 600, 400, 100, 100);
    const uint64_t listed = normal->awaitWindow();
    ASSERT_NE(listed, 0u);
    std::vector<uint64_t> refusedIds;
    for (size_t i = 0; i < others.size(); ++i) {
        refusedIds.push_back(others[i]->awaitWindow());
        ASSERT_NE(refusedIds.back(), 0u) << refused[i].name;
    }
    const uint64_t vanished = vanishing->awaitWindow();
    ASSERT_NE(vanished, 0u);

    Recorder recorder;
    auto links = recorder.links();
    links.filter = {platform::currentExecutablePath(), {}};
    links.search = [&, filter = links.filter](const std::set<uint32_t>& tiled) {
        if (vanishing) vanishing.reset();  // ended by pid, its window with it
        return searchWindows(tiled, filter);
    };
    TWindowListView view(nullptr, links);
    view.StartSearch();

    auto tileOf = [&](uint64_t w) {
        for (const auto& e : view.Entries())
            if (e.handle == w) return std::optional<WindowListEntry>(e);
        return std::optional<WindowListEntry>();
    };
    ASSERT_TRUE(testsupport::waitDelivering([&] { return tileOf(listed) && tileOf(listed)->width > 0; }, 10s));
    EXPECT_EQ(view.ItemCount_n32p(), 1);
    for (size_t i = 0; i < refusedIds.size(); ++i) EXPECT_FALSE(tileOf(refusedIds[i])) << refused[i].name;
    EXPECT_FALSE(tileOf(vanished));
    const auto tile = *tileOf(listed);
    EXPECT_EQ(tile.caption, u"Quarterly");
    EXPECT_EQ(tile.program, std::filesystem::path(X_WINDOW_CHILD).filename().u16string());
    ASSERT_EQ(tile.width, 200);
    ASSERT_EQ(tile.height, 150);
    EXPECT_TRUE(std::all_of(tile.pixels.begin(), tile.pixels.end(), [](uint32_t p) { return p == kNormal; }));
    EXPECT_EQ(view.Get_ViewItem(0)->Content_u32p(), uint32_t(listed));
    EXPECT_EQ(view.Get_ViewItem(0)->width(), TWindowListView::kItemWidth);
    EXPECT_EQ(view.Get_ViewItem(0)->height(), TWindowListView::kItemHeight);

    // sent first without its picture, then with it once drawn
    ASSERT_TRUE(testsupport::waitDelivering([&] {
        const auto s = recorder.all();
        return !s.empty() && !s.back().items.empty() && s.back().items[0].width == 200;
    }, 5s));
    const auto sent = recorder.all();
    ASSERT_GE(sent.size(), 2u);
    const auto& first = sent.front();
    EXPECT_EQ(first.subType, 207);
    EXPECT_TRUE(first.whole);
    ASSERT_EQ(first.count, 1);
    EXPECT_EQ(first.items.at(0).handle, uint32_t(listed));
    EXPECT_EQ(first.items.at(0).width, 0) << "a new window goes out without its picture first";
    const auto& drawn = sent.back();
    EXPECT_TRUE(drawn.whole);
    EXPECT_EQ(drawn.items.at(0).firstPixel, kNormal);

    const size_t before = recorder.all().size();
    normal.reset();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return view.ItemCount_n32p() == 0; }, 30s));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return recorder.all().size() > before; }, 30s));
    const auto last = recorder.all().back();
    EXPECT_EQ(last.subType, 207);
    EXPECT_EQ(last.count, 0);
    EXPECT_EQ(last.size, 24u) << "an empty list is the bare head";
}

TEST(WindowListView, FilterTableGivesOnlyTheNormalWindowATileAndClosingItIsSent) {
    testsupport::widgetApp();
    testsupport::TestWall wall{1, 1, 1024, 768};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    checkFilterTable(wall.display());
}

// A window manager frames the windows and keeps its own client list.
TEST(WindowListView, FilterTableHoldsUnderAWindowManager) {
    testsupport::widgetApp();
    testsupport::TestWall wall{1, 1, 1024, 768};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::WindowManager manager(wall.display());
    ASSERT_TRUE(manager.running()) << manager.failure();
    checkFilterTable(wall.display());
}

// As the video and picture lists do, a round shows only after its pause.
TEST(WindowListView, ARoundIsAppliedAfterThePause) {
    testsupport::widgetApp();
    Recorder recorder;
    auto links = recorder.links();
    links.period = std::chrono::hours(1);  // nothing searched: the test hands its round itself
    links.search = [](const std::set<uint32_t>&) { return WindowSearchRound{}; };
    links.thumbnail = [](uint32_t) { return std::optional<WindowListEntry>(); };
    TWindowListView view(nullptr, links);
    WindowSearchRound round;
    round.added.push_back({21, u"w1", u"prog", 0, 0, {}});
    const auto postedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(platform::postMessage(&view, kMsgListItemsWaiting, kListItemsWindows, 1, platform::makePayload(round)));
    EXPECT_FALSE(testsupport::waitDelivering([&] { return view.ItemCount_n32p() != 0; }, 300ms))
        << "applied before its pause";
    ASSERT_TRUE(testsupport::waitDelivering([&] { return view.ItemCount_n32p() == 1; }, 2s));
    EXPECT_GE(std::chrono::steady_clock::now() - postedAt, TWindowListView::kUpdatePause);
    EXPECT_EQ(view.Get_ViewItem(0)->Content_u32p(), 21u);
}

TEST(WindowListView, TilesKeepOnlyWholePicturesAndEachRemovalIsSent) {
    testsupport::widgetApp();
    Recorder recorder;
    auto links = recorder.links();
    links.period = std::chrono::hours(1);  // nothing searched: the test hands its rounds itself
    std::mutex m;
    std::map<uint32_t, std::optional<WindowListEntry>> pictures;
    links.search = [](const std::set<uint32_t>&) { return WindowSearchRound{}; };
    links.thumbnail = [&](uint32_t w) {
        std::lock_guard lock(m);
        return pictures[w];
    };
    auto picture = [](int w, int h, size_t n) {
        WindowListEntry e;
        e.width = w;
        e.height = h;
        e.pixels.assign(n, 0x112233);
        return std::optional<WindowListEntry>(e);
    };
    struct Case {
        uint32_t handle;
        std::optional<WindowListEntry> picture;
        int width;  // what the tile keeps
    };
    const Case cases[] = {
        {11, picture(200, 150, 200 * 150), 200},
        {12, std::nullopt, 0},                   // could not be captured
        {13, picture(200, 150, 200 * 150 - 1), 0},  // captured part-way
        {14, picture(0, 150, 0), 0},
    };
    WindowSearchRound round;
    for (const auto& c : cases) {
        pictures[c.handle] = c.picture;
        round.added.push_back({c.handle, u"w" + std::u16string(1, char16_t(u'0' + c.handle % 10)), u"prog", 0, 0, {}});
    }
    round.added.push_back({0, u"no window", u"prog", 0, 0, {}});  // refused: no handle
    TWindowListView view(nullptr, links);
    view.StartSearch();
    // the round arrives as the search thread posts it; a foreign list kind is no round
    platform::postMessage(&view, kMsgListItemsWaiting, 1, 0, platform::makePayload(round));
    platform::postMessage(&view, kMsgListItemsWaiting, kListItemsWindows, 1, platform::makePayload(round));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return view.ItemCount_n32p() == 4; }, 2s));
    ASSERT_TRUE(testsupport::waitDelivering([&] {
        for (int i = 0; i < view.ItemCount_n32p(); ++i)
            if (view.Get_ViewItem(i)->Locked_b8p()) return false;
        return true;
    }, 5s));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& e = view.Get_ViewItem(int32_t(i))->Entry();
        EXPECT_EQ(e.handle, cases[i].handle);
        EXPECT_EQ(e.width, cases[i].width) << cases[i].handle;
        EXPECT_EQ(e.pixels.size(), size_t(cases[i].width) * (cases[i].width ? 150 : 0)) << cases[i].handle;
    }
    ASSERT_TRUE(testsupport::waitDelivering([&] {
        const auto s = recorder.all();
        return !s.empty() && s.back().count == 4 && s.back().items.at(0).width == 200;
    }, 5s));
    EXPECT_TRUE(recorder.all().back().whole);
    EXPECT_EQ(recorder.all().back().size, 24 + 4 * (4 + 2 + 6 + 2 + 10 + 5) + 90000u);

    struct Removal {
        const char* name;
        std::function<void()> remove;
        int32_t left;
    };
    const Removal removals[] = {
        {"by index", [&] { view.Delete(int32_t(0)); }, 3},
        {"by window", [&] { view.Delete(uint32_t(13)); }, 2},
        {"unknown window", [&] { view.Delete(uint32_t(99)); }, 2},
        {"index out of range", [&] { view.Delete(int32_t(2)); }, 2},
        {"clear", [&] { view.Clear(); }, 0},
    };
    for (const auto& r : removals) {
        const size_t before = recorder.all().size();
        r.remove();
        EXPECT_EQ(view.ItemCount_n32p(), r.left) << r.name;
        const bool removed = r.name != std::string("unknown window") && r.name != std::string("index out of range");
        EXPECT_EQ(recorder.all().size(), before + (removed ? 1 : 0)) << r.name;
        if (removed) {
            EXPECT_EQ(recorder.all().back().count, r.left) << r.name;
        }
    }
    // not logged in: nothing goes out
    recorder.loggedIn = false;
    const size_t before = recorder.all().size();
    view.Do_ItemChange_ToBXOG();
    EXPECT_EQ(recorder.all().size(), before);
}

}  // namespace
}  // namespace panel
