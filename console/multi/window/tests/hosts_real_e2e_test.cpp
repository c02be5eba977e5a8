// The host list, the source lists and the mirror in the main window against
// the real host and the control server it starts, from a scratch copy of the
// staged tree in a private network: a host added by the edits logs in, made
// current it replays its cached lists into the window, and a split made by a
// second console comes back as four viewers in this console's mirror.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "console/multi/hostlist/main_form_host_list.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/sources/host_replay.h"
#include "console/multi/sources/main_form_sources.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/window/wall_mirror_face.h"
#include "controlserver/tests/wall_e2e_rig.h"
#include "platform/screens.h"
#include "testsupport/widget_app.h"

using namespace std::chrono_literals;

namespace {

using console::PZRPWInfo;

// Fixture that joins one console window to the real host. A message from the host reaches the
// window's HostMessage hook, goes on to the dispatch, and from there to the source lists or the
// mirror face. Sends from the source lists take the other way, through the rig's links. The parts
// hold raw pointers and references to each other, so both the building order in makeConsole and
// the order in TearDown matter.
class HostsRealE2E : public csrvtest::WallE2E {
protected:
    void TearDown() override {
        // The panel goes first, because its actions capture this fixture and reach into the face,
        // the mirror, the sources and the dispatch.
        hostList.panel.reset();
        // From here on the HostMessage hook finds a null dispatch and drops whatever still
        // arrives.
        dispatch.reset();
        if (form) {
            // The window and the manager keep raw pointers, to the mirror and to the window, so
            // both are cleared before the objects behind them go.
            form->SetWallMirror(nullptr);
            if (rig) rig->manager->SetMainForm(nullptr);
        }
        // The mirror refers to the face, and the face to the link and to the window's mirror
        // parent, so they are destroyed in that order and before the window.
        mirror.reset();
        face.reset();
        link.reset();
        form.reset();
        sources.reset();
        rig.reset();
        ::unsetenv("WALL_MONITORS");
        platform::clearMonitorLayout();
        WallE2E::TearDown();
    }
    // The window as the program wires it, over the console's real links.
    void makeConsole() {
        ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
        platform::clearMonitorLayout();
        rig = std::make_unique<console_test::LinkRig>(true);
        console::TZRPWManager& hosts = *rig->manager;
        console::RMainFormHooks hooks;
        // The hooks have to be in the settings when the window is built, while the sources and the
        // dispatch need the finished window. The hooks therefore refer to members that are still
        // empty and are filled further down.
        console::hookHostList(hooks, hostList, hosts, nullptr);
        console::hookSources(hooks, sources, dispatch);
        hooks.HostMessage = [this](console::TMainForm&, std::span<const uint8_t> m, const PZRPWInfo& from,
                                   int64_t lParam) {
            if (dispatch) dispatch->Dispatch(m, from, lParam);
        };
        form = std::make_unique<console::TMainForm>(console::TMainForm::Settings{&hosts, nullptr, nullptr, hooks});
        hosts.SetMainForm(form.get());
        link = std::make_unique<console::TMirrorLink>(hosts, *rig->links);
        face = std::make_unique<console::TWindowViewerFace>(*link, console::mirrorSurroundings(*form));
        face->SetParent(form->MirrorParent());
        face->Hide();
        mirror = std::make_unique<console::TWallMirrorOfFace>(*face);
        form->SetWallMirror(mirror.get());
        console::TSourcePanels::Links links;
        links.currentHost = [&hosts] { return hosts.ZRPWInfo_Current_prp(); };
        // The send looks up the links through the rig at each call instead of keeping a pointer of
        // its own.
        links.send = [this](const PZRPWInfo& host, std::span<const uint8_t> data) {
            return rig->links->SendDataToBXOG(host, data.data(), uint32_t(data.size()), true);
        };
        links.currentViewer = [this] { return face->CurrentWindowViewer_tp(); };
        sources = console::makeMainFormSources(*form, std::move(links), nullptr);
        console::THostMessageDispatch::Targets targets;
        targets.currentHost = [&hosts] { return hosts.ZRPWInfo_Current_prp(); };
        // The sources fill in their own targets first and the mirror's is added after; both must
        // happen before the targets are moved into the dispatch.
        sources->FillTargets(targets);
        targets.mirror = [this](std::span<const uint8_t> m) { return face->HandleHostMessage(m); };
        dispatch = std::make_unique<console::THostMessageDispatch>(std::move(targets));
        console::THostListPanel::Settings actions;
        // The face was hidden when it was made, so the mirror appears only once the host list asks
        // for it.
        actions.ShowMirror = [this] { face->Show(); };
        actions.ReleaseMirror = [this] { mirror->ReleaseViewers(); };
        // The dispatch is read when the action runs, so a bind uses the one that exists at that
        // moment.
        actions.BindSourceLists = [this](uint64_t id) { sources->Bind(id, dispatch.get()); };
        actions.ReplayCaches = [this, &hosts](const PZRPWInfo& r) { console::ReplayCaches(hosts, r, form.get()); };
        hostList = console::makeMainFormHostList(*form, hosts, rig->links.get(), nullptr, nullptr, std::move(actions));
        form->show();
    }
    // Waits on the window's own thread. Events are processed before each look at the condition,
    // since a message posted to the window changes nothing until this thread delivers it.
    bool until(const std::function<bool()>& condition, std::chrono::milliseconds within) {
        return testsupport::waitFor(
            [&] {
                QApplication::processEvents();
                return condition();
            },
            within);
    }

    std::unique_ptr<console_test::LinkRig> rig;
    console::MainFormHostList hostList;
    std::unique_ptr<console::TSourcePanels> sources;
    std::unique_ptr<console::THostMessageDispatch> dispatch;
    std::unique_ptr<console::TMainForm> form;
    std::unique_ptr<console::TMirrorLink> link;
    std::unique_ptr<console::TWindowViewerFace> face;
    std::unique_ptr<console::TWallMirrorOfFace> mirror;
};

// Follows one host from the edits to the mirror: added and stored, logged in, lists cached, made
// current, then changed by another console. Each wait guards the steps after it, which read what
// the wait has brought.
TEST_F(HostsRealE2E, AHostAddedByTheEditsBecomesCurrentAndMirrorsASecondConsolesSplit) {
    testsupport::widgetApp();
    ::setenv("WALL_MONITORS", "1920x1080+0+0,1920x1080+1920+0,1920x1080+0+1080,1920x1080+1920+1080", 1);
    // The host starts while the variable describes four monitors; makeConsole then sets it to a
    // single one for this process, so these two calls cannot change places.
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_NO_FATAL_FAILURE(makeConsole());
    console::TZRPWManager& hosts = *rig->manager;

    console::TZRPWViewItem* tile = hostList.panel->AddHost({"127.0.0.1", "real", "", ""});
    const PZRPWInfo host = tile->ZRPWInfo_prp();
    {
        // A second manager over the same settings reads the stored list, which shows that AddHost
        // saved the host and did not just keep it in memory.
        console::TZRPWManager again(rig->settings);
        ASSERT_EQ(again.List_ZRPWInfo_tp().size(), 1u);
        EXPECT_EQ(again.List_ZRPWInfo_tp()[0]->Name_pc16, u"real");
    }
    ASSERT_TRUE(until([&] { return host->LoginReady_b8.load(); }, 90s));
    // Two monitors of 1920 across and two of 1080 down give 3840x2160, the host's wall and not
    // this console's single monitor.
    EXPECT_EQ(tile->Name_s16p(), QStringLiteral("real   127.0.0.1   3840x2160"));
    // The lists fetched after the login are cached for the host.
    ASSERT_TRUE(until([&] { return hosts.Get_MsgData(212, host->Head_r.ID_u64).has_value(); }, 60s));

    // Made current, its cached viewer list reaches the mirror through the replay.
    ASSERT_TRUE(hostList.panel->MakeCurrent(*tile));
    EXPECT_EQ(hosts.ZRPWInfo_Current_prp(), host);
    EXPECT_EQ(sources->Inputs()->ID_ZRPW_u64p(), host->Head_r.ID_u64);
    EXPECT_EQ(dispatch->ListHost(console::ESourceList::Websites), host->Head_r.ID_u64);
    ASSERT_TRUE(until([&] { return !face->WindowViewerList_tp().empty(); }, 30s));

    // A second console splits the whole wall in four; this console's mirror follows.
    testsupport::PlainStream other;
    // The id of the second console's login, which its own messages must carry; zero means that it
    // did not get ready.
    const uint64_t otherId = readyConsole(other);
    ASSERT_NE(otherId, 0u);
    // The split's own fields start at byte 32 and fill the message: 8 + 4 + 4 bytes bring it to
    // 48. The two values of 2 ask for 2 x 2, hence the four viewers awaited below.
    auto split = csrvtest::withLogin(kMainCommand, 504, 48, otherId, kComponentMultiConsole);
    csrvtest::putU64(split, 32, 0);
    csrvtest::putI32(split, 40, 2);
    csrvtest::putI32(split, 44, 2);
    ASSERT_TRUE(other.sendAll(split));
    ASSERT_TRUE(until([&] { return face->WindowViewerList_tp().size() == 4; }, 60s))
        << face->WindowViewerList_tp().size();
    // The viewers have to sit in the parent that makeConsole gave the face, or they would not
    // appear inside this window.
    for (auto* viewer : face->WindowViewerList_tp()) EXPECT_EQ(viewer->parentWidget(), form->MirrorParent());
}

}  // namespace
