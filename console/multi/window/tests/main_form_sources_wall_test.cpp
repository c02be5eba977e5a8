// The source lists and the release of the host views on a real X server of
// one monitor (skipped where Xorg cannot start): a web site list pushed for
// the current host shows its tiles on the web page, and a logout with no host
// current empties the live picture. The checks run in a child of this binary:
// a process chooses its Qt platform once.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "common/base/window_messages.h"
#include "console/controls/png_button.h"
#include "console/multi/hostlist/main_form_host_list.h"
#include "console/multi/host_wire.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/sources/main_form_sources.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/image.h"
#include "host/panel/lists/website_list_view.h"
#include "platform/messages.h"
#include "console/multi/tests/one_host_rig.h"
#include "testsupport/child_case.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

using namespace console;
using namespace std::chrono_literals;

namespace {

constexpr char kChildMark[] = "WALL_CONSOLE_SOURCES_X_CHILD";
constexpr uint32_t kPicture = 0xC02020;
constexpr uint32_t kListFace = 0x092C60;  // the window's face under the lists
constexpr uint32_t kTileFace = 0xF0F0F0;
constexpr int kTolerance = 4;

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > kTolerance) return false;
    return true;
}

uint32_t pixel(testsupport::XCanvas& canvas, QPoint at) {
    const auto read = canvas.readScreen({at.x(), at.y(), 1, 1});
    return read.empty() ? 0xFFFFFFFFu : read[0];
}

TEST(SourcesOnTheTestWall, ChildTilesAndTheEmptiedPicture) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of TilesAndTheEmptiedPicture";
    testsupport::guiApp();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    console_test::OneHostRig rig;
    ASSERT_TRUE(rig.added);
    auto& manager = rig.manager;
    const auto& host = rig.host;
    manager.SetZRPWInfo_Current_prp(host);

    MainFormHostList hostList;
    std::unique_ptr<TSourcePanels> sources;
    std::unique_ptr<THostMessageDispatch> dispatch;
    RMainFormHooks hooks;
    hookHostList(hooks, hostList, manager, nullptr);
    hookSources(hooks, sources, dispatch);
    hooks.HostMessage = [&dispatch](TMainForm&, std::span<const uint8_t> m, const PZRPWInfo& from, int64_t lParam) {
        if (dispatch) dispatch->Dispatch(m, from, lParam);
    };
    TMainForm form({&manager, nullptr, nullptr, hooks});
    manager.SetMainForm(&form);
    hostList = makeMainFormHostList(form, manager, nullptr, nullptr, nullptr);
    TSourcePanels::Links links;
    links.currentHost = [&manager] { return manager.ZRPWInfo_Current_prp(); };
    sources = makeMainFormSources(form, std::move(links), nullptr);
    THostMessageDispatch::Targets targets;
    targets.currentHost = [&manager] { return manager.ZRPWInfo_Current_prp(); };
    sources->FillTargets(targets);
    dispatch = std::make_unique<THostMessageDispatch>(std::move(targets));
    sources->Bind(5, dispatch.get());
    form.show();
    form.SourcePageButtonClick(*form.PageButtons[size_t(ESourcePage::Web)]);

    // Before the push the web page shows the bare list; after it, the first tile.
    auto* list = sources->Websites();
    const QPoint inTile = list->mapTo(&form, QPoint(4, 4));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, inTile), kListFace); }, 20s))
        << std::hex << pixel(canvas, inTile);
    const std::vector<panel::RWebsiteSite> sites = {{u"A", u"http://127.0.0.1/", 0, false, u"", u"", false, 30, {}}};
    platform::postMessage(&form, kMsgConsoleHostMessage, 0, 0,
                          platform::makePayload(RHostMessage{panel::websiteListMessage(sites), host}));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return list->ItemCount_n32p() == 1; }, 20s));
    const QPoint tileCorner = list->Get_ViewItem(0)->mapTo(&form, QPoint(2, 2));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, tileCorner), kTileFace); }, 20s))
        << std::hex << pixel(canvas, tileCorner);

    // A known live picture, then the host gone with no other current: black.
    QImage picture(192, 108, QImage::Format_RGB888);
    picture.fill(QColor::fromRgb(kPicture));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form.PictureHandOver().Offer(picture, host); }, 10s));
    const QPoint middle = form.Play_Image_tc->mapTo(&form, form.Play_Image_tc->rect().center());
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, middle), kPicture); }, 20s))
        << std::hex << pixel(canvas, middle);
    manager.SetZRPWInfo_Current_prp(nullptr);
    platform::postMessage(&form, kMsgConsoleLogin, 0, kLoginDropped, platform::makePayload(host));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, middle), 0x000000); }, 20s))
        << std::hex << pixel(canvas, middle);
    EXPECT_EQ(list->ID_ZRPW_u64p(), 0u);

    hostList.panel.reset();
    dispatch.reset();
    manager.SetMainForm(nullptr);
}

TEST(SourcesOnTheTestWall, TilesAndTheEmptiedPicture) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "SourcesOnTheTestWall.ChildTilesAndTheEmptiedPicture",
                                                      kChildMark, std::chrono::seconds(120));
}

}  // namespace
