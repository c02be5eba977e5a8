// The main window's source lists filled by the host messages' dispatch: a
// push for the host a list shows replaces its tiles, one for another host
// leaves them.
#include <gtest/gtest.h>

#include "console/multi/sources/console_source_lists.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "host/panel/kit/label.h"
#include "host/panel/tiles/tile_graveyard.h"
#include "testsupport/qt_app.h"

namespace {

struct ListsRig {
    console::PZRPWInfo host = std::make_shared<console::RZRPWInfo>();
    console::TConsoleInputList inputs;
    console::TConsoleWebsiteList websites;
    console::TConsoleWindowList windows;
    console::TConsoleAppList apps;
    int16_t stopEdit = 0;
    console::THostMessageDispatch dispatch{{
        .currentHost = [this] { return host; },
        .inputs = [this](int16_t s, std::vector<panel::RInputerTile> l) { stopEdit = s, inputs.Show(l); },
        .websites = [this](std::vector<panel::RWebsiteSite> l) { websites.Show(l); },
        .windows = [this](std::vector<panel::WindowListEntry> l) { windows.Show(l); },
        .apps = [this](std::vector<panel::RAppProgram> l) { apps.Show(l); },
        .inputAlias = [this](int16_t s, const std::u16string& id, const std::u16string& alias,
                             uint8_t os) { stopEdit = s, inputs.SetAlias(id, alias, os); },
    }};
    ListsRig() {
        testsupport::guiApp();
        host->Head_r.ID_u64 = 5;
        host->Logined_b8 = true;
    }
    // Binds every list to a host, as making a host current does.
    void bind(uint64_t id) {
        for (auto list : {console::ESourceList::Inputs, console::ESourceList::Websites, console::ESourceList::Windows,
                          console::ESourceList::Apps})
            dispatch.SetListHost(list, id);
        inputs.SetID_ZRPW_u64p(id);
        websites.SetID_ZRPW_u64p(id);
        windows.SetID_ZRPW_u64p(id);
        apps.SetID_ZRPW_u64p(id);
    }
};

std::vector<uint8_t> withCount(std::vector<uint8_t> body, uint16_t sub, int32_t count, int16_t v16 = 0) {
    RMessageHead_Head head = makeHead(kMainQuery, sub, kComponentHost, kComponentControlServer,
                                      uint32_t(kMessageHeadSize + body.size()));
    head.Value_n32 = count;
    head.Value_n16 = v16;
    auto m = head.bytes();
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

TEST(ConsoleSourceLists, PushesFillTheHostPanelsTiles) {
    ListsRig rig;
    rig.bind(5);

    panel::RInputerTile input;
    input.Head_au8[8] = 100;  // the PC's own capture inputs
    input.ID_s16 = u"in-1";
    input.Name_s16 = u"采集 1";
    panel::TInputerListView hostInputs;
    hostInputs.Add_ViewItem(730, 130)->Source_r = input;
    ASSERT_TRUE(rig.dispatch.Dispatch(withCount(hostInputs.EncodeInputList(), 204, 1, 45), rig.host));
    ASSERT_EQ(rig.inputs.ItemCount_n32p(), 1);
    EXPECT_EQ(rig.inputs.Get_ViewItem(0)->ID_s16p(), QString("in-1"));
    EXPECT_EQ(rig.inputs.Get_ViewItem(0)->Developer_u8p(), 100);
    EXPECT_EQ(rig.inputs.Get_ViewItem(0)->Name_tp()->text(), QString::fromStdU16String(u"采集 1"));
    EXPECT_EQ(rig.stopEdit, 45);

    // The host's notice of a new alias for that input.
    common::ByteWriter alias;
    for (auto t : {u"in-1", u"新", u""}) writeCountedString(alias, t);
    auto notice = withCount(alias.take(), 541, 0, 60);
    notice[9] = kMainCommand;
    notice[3] = 1;
    ASSERT_TRUE(rig.dispatch.Dispatch(notice, rig.host));
    EXPECT_EQ(rig.inputs.Get_ViewItem(0)->Name_tp()->text(), QString::fromStdU16String(u"新"));
    EXPECT_EQ(rig.inputs.Get_ViewItem(0)->Source_r->Head_au8[9], 1);
    EXPECT_EQ(rig.stopEdit, 60);

    const panel::RWebsiteSite site{u"站", u"http://a/", 1, true, u"u", u"pw", false, 30, {}};
    ASSERT_TRUE(rig.dispatch.Dispatch(panel::websiteListMessage(std::vector{site, site}), rig.host));
    ASSERT_EQ(rig.websites.ItemCount_n32p(), 2);
    EXPECT_EQ(rig.websites.Get_ViewItem(1)->Site(), site);

    const panel::WindowListEntry w{0x42, u"窗口", u"prog", 2, 1, {0x112233, 0x445566}};
    ASSERT_TRUE(rig.dispatch.Dispatch(panel::encodeWindowListMessage(std::vector{w}), rig.host));
    ASSERT_EQ(rig.windows.ItemCount_n32p(), 1);
    EXPECT_EQ(rig.windows.Get_ViewItem(0)->Entry().handle, 0x42u);
    EXPECT_EQ(rig.windows.Get_ViewItem(0)->Entry().pixels, w.pixels);

    const panel::RAppProgram app{7, u"应用", u"/bin/x", u"", u""};
    ASSERT_TRUE(rig.dispatch.Dispatch(panel::appListMessage(std::vector{app}), rig.host));
    ASSERT_EQ(rig.apps.ItemCount_n32p(), 1);
    EXPECT_EQ(rig.apps.Get_ViewItem(0)->Program(), app);

    // A second push replaces the tiles; an empty one empties the list.
    ASSERT_TRUE(rig.dispatch.Dispatch(panel::appListMessage(std::vector<panel::RAppProgram>{}), rig.host));
    EXPECT_EQ(rig.apps.ItemCount_n32p(), 0);
}

TEST(ConsoleSourceLists, APushForAnotherHostLeavesTheTiles) {
    ListsRig rig;
    rig.bind(5);
    const panel::RAppProgram app{7, u"a", u"/bin/x", u"", u""};
    ASSERT_TRUE(rig.dispatch.Dispatch(panel::appListMessage(std::vector{app}), rig.host));
    rig.bind(6);
    EXPECT_FALSE(rig.dispatch.Dispatch(panel::appListMessage(std::vector{app, app}), rig.host));
    EXPECT_EQ(rig.apps.ItemCount_n32p(), 1);
    EXPECT_EQ(rig.apps.ID_ZRPW_u64p(), 6u);
}

}  // namespace

// The tiles of a replaced list are filled when they are made, so nothing
// holds them: they go at the graveyard's next sweep, not after its time
// limit for tiles a worker never lets go of.
TEST(ConsoleSourceLists, ReplacedTilesGoAtTheNextSweep) {
    ListsRig rig;
    rig.bind(5);
    auto& graveyard = panel::TileGraveyard::instance();
    graveyard.sweep();
    const size_t before = graveyard.pending();
    const panel::RWebsiteSite site{u"站", u"http://a/", 1, true, u"u", u"pw", false, 30, {}};
    for (int push = 0; push < 3; ++push)
        ASSERT_TRUE(rig.dispatch.Dispatch(panel::websiteListMessage(std::vector{site, site}), rig.host));
    EXPECT_EQ(graveyard.pending(), before + 4);
    graveyard.sweep();
    EXPECT_EQ(graveyard.pending(), before);
    EXPECT_EQ(rig.websites.ItemCount_n32p(), 2);
}
