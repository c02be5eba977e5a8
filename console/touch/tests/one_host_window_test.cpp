// The touch console's window headless: the multi-host console's window made
// by the one-host row of the window's variants. What it leaves out is looked
// up by name; the zoom, the show's split lines, the picture without a host
// check and the freeing of controls are driven by the window's messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPointer>

#include <memory>

#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "console/controls/play_frame_zoom_bar.h"
#include "console/controls/memo.h"
#include "console/controls/png_button.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/depot/depot_service.h"
#include "console/multi/depot/material_depot.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/sources/source_edits.h"
#include "console/multi/sources/source_panels.h"
#include "console/multi/sources/console_source_lists.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/startup.h"
#include "console/touch/touch_host.h"
#include "console/touch/touch_window.h"
#include "console/touch/tests/linked_window.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "platform/messages.h"
#include "testsupport/language_tree.h"
#include "testsupport/qt_app.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

using namespace console;
using namespace std::chrono_literals;

namespace {

// Stands in for the wall mirror and counts the calls the tests ask about; the other overrides are
// empty because the interface demands them.
struct SplitLinesMirror : IWallMirror {
    int splitLines = 0, refreshes = 0, hidden = 0, shown = 0, reparents = 0;
    void RefreshViewerBounds() override { ++refreshes; }
    void OpenAllSound() override {}
    void CloseAllSound() override {}
    void StopAllPlay() override {}
    void StopCurrentViewer() override {}
    void ViewerMouseDown(QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) override {}
    void ViewerMouseMove(QWidget*, Qt::MouseButtons, Qt::KeyboardModifiers, int, int) override {}
    void ViewerMouseUp(QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) override {}
    void HideActiveViewerSign() override {}
    void Reparent() override { ++reparents; }
    void HideViewers() override { ++hidden; }
    void ShowViewers() override { ++shown; }
    void DrawSplitLines_SplitLinesPanel() override { ++splitLines; }
};

// Counts the window's 2125 posts by their LParam as they are delivered.
struct ZoomPosts : QObject {
    // An LParam of -100 marks a request for the split lines; every other value counts as a zoom
    // post.
    int zoom = 0, splitLines = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == static_cast<QEvent::Type>(kMsgConsoleSplitLines)) {
            const auto* m = static_cast<platform::MessageEvent*>(e);
            (m->lParam() == -100 ? splitLines : zoom) += 1;
        }
        // Returning false lets the event go on to the window. Returning true would swallow it, and
        // the mirror's own counts would stay at zero.
        return false;
    }
};

// The image buttons have no meta-object of their own: found by their C++ type.
int imageButtons(const QWidget& form) {
    int n = 0;
    for (QWidget* w : form.findChildren<QWidget*>())
        if (dynamic_cast<TPNGButton*>(w)) ++n;
    return n;
}

// Handles what is already posted, at once and on this thread. Deferred deletions are not among it,
// as Qt wants those asked for by type, and it does not wait for anything from a server.
void deliver() { QCoreApplication::sendPostedEvents(); }

// Holds one window at a time, without a link or a host manager. Mirror and post counts belong to
// the fixture and run on across windows, so tests that build two windows do not compare them.
class OneHostWindow : public ::testing::Test {
protected:
    void SetUp() override { testsupport::widgetApp(); }
    TMainForm& make(bool oneHost = true) {
        TMainForm::Settings s;
        s.bounds = common::TRect{0, 0, 1920, 1080};
        // The callback reads wall_ each time it is called, so a test can change the wall after the
        // window is made. Without a variant the window is the multi-host one, which serves as the
        // contrast.
        if (oneHost) s.variant = RWindowVariant::oneHost([this] { return wall_; });
        // A second call builds the new window before the old one is destroyed, and a reference
        // returned earlier is dangling from then on.
        form_ = std::make_unique<TMainForm>(std::move(s));
        form_->SetWallMirror(&mirror_);
        form_->installEventFilter(&posts_);
        return *form_;
    }
    void TearDown() override {
        // The mirror is taken away first, so the window has none to call while it is being
        // destroyed.
        if (form_) form_->SetWallMirror(nullptr);
        form_.reset();
    }
    common::TRect wall_{0, 0, 3840, 2160};
    SplitLinesMirror mirror_;
    ZoomPosts posts_;
    std::unique_ptr<TMainForm> form_;
};

TEST_F(OneHostWindow, HasNoHostListAndTwentyImageButtons) {
    // The multi-host pass proves that the names looked up really exist. Without it, a renamed
    // control would be missing everywhere and the one-host pass would still succeed.
    for (const bool oneHost : {false, true}) {
        TMainForm& form = make(oneHost);
        for (const char* name : {"Multiconsole_BG_Panel_tc", "ZRPWListView_tc", "PlayManager_Button_tc",
                                 "DeviceManager_Button_tc"})
            EXPECT_EQ(form.findChild<QWidget*>(QString::fromLatin1(name)) == nullptr, oneHost) << name;
        EXPECT_EQ(imageButtons(form), oneHost ? 20 : 22);
        EXPECT_EQ(form.SizeFrame_FunctionButton_tc == nullptr, oneHost);
    }
}

TEST_F(OneHostWindow, RightBarManagersStandAtTheirPlaces) {
    TMainForm& form = make();
    const std::pair<panel::TButton*, QRect> places[] = {
        {form.ViewerTemplates_Button_tc, QRect(12, 62, 84, 32)},
        {form.ScrollTitle_Button_tc, QRect(12, 111, 84, 32)},
        {form.MaterialDepotManager_Button_tc, QRect(12, 159, 84, 32)},
        {form.VideoDeviceManager_Button_tc, QRect(12, 208, 84, 32)},
        {form.SystemManager_Button_tc, QRect(12, 260, 84, 32)}};
    for (const auto& [button, place] : places) {
        // Geometry is relative to the parent, so the places mean something only once the parent is
        // known to be the right bar.
        EXPECT_EQ(button->parentWidget(), form.RightFunctionBar_Panel_tc);
        EXPECT_EQ(button->geometry(), place) << button->geometry().y();
    }
    EXPECT_TRUE(form.ViewerTemplates_Button_tc->isVisibleTo(form.RightFunctionBar_Panel_tc));
}

TEST_F(OneHostWindow, ShowPostsTheSplitLinesEachTime) {
    TMainForm& form = make();
    form.show();
    deliver();
    // The post is counted when it is delivered, so nothing shows up before deliver(). Split lines
    // and zoom use the same message, which is why the zoom count is checked to be zero as well.
    EXPECT_EQ(posts_.splitLines, 1);
    EXPECT_EQ(mirror_.splitLines, 1);
    EXPECT_EQ(posts_.zoom, 0);
    EXPECT_EQ(mirror_.refreshes, 1);
    EXPECT_TRUE(form.CaseManager_Button_tc->Selected_b8m);
    // Shown again after a hide: the steps run again.
    form.hide();
    form.show();
    deliver();
    EXPECT_EQ(mirror_.splitLines, 2);
}

TEST_F(OneHostWindow, AZoomBarDragPostsOncePerPositionAndZoomsAboutTheCentre) {
    TMainForm& form = make();
    form.show();
    deliver();
    auto& zoom = *form.TrackCtrlBar_PlayFrameZoom_tc;
    // The fit at creation took the wall's limit rectangle, no login asked.
    const QSize view = form.PlayBG_Panel_tc->size();
    ASSERT_GT(zoom.Min_n32p(), 0);
    ASSERT_EQ(zoom.Max_n32p(), 100);
    const QRect fitted = form.Play_Panel_tc->geometry();
    // A fitted picture touches its view on at least one pair of sides; which pair depends on the
    // two proportions.
    EXPECT_TRUE(fitted.width() == view.width() || fitted.height() == view.height());

    zoom.show();
    auto& knob = zoom.SlidePat();
    const QPoint grip(knob.width() / 2, knob.height() / 2);
    testsupport::pressLeft(knob, grip);
    int changes = 0;
    int last = zoom.Position_n32p();
    // The moves go back and forth and include small ones. A move that leaves the percent unchanged
    // must post nothing, so the expected number comes from the bar's position and not from the
    // nine moves.
    for (const int dx : {3, 0, 1, 1, 0, 5, 40, 0, 2}) {
        testsupport::moveHoldingLeft(knob, grip + QPoint(dx, 0));
        if (zoom.Position_n32p() != last) ++changes;
        last = zoom.Position_n32p();
    }
    testsupport::releaseLeft(knob, grip);
    // Guards against a drag that hardly moves the bar, where the equality below would prove
    // little.
    ASSERT_GT(changes, 2);
    deliver();
    // All posts of the drag wait in the queue until deliver(), so equal counts also show that none
    // was merged with or replaced by a later one.
    EXPECT_EQ(posts_.zoom, changes);
    // The picture is the wall at the bar's percent, halves to even.
    const int p = zoom.Position_n32p();
    // Above the minimum the picture is truly zoomed; at the minimum the fitted size would be
    // expected instead.
    ASSERT_GT(p, zoom.Min_n32p());
    const RPlace want = zoomPicture({fitted.x(), fitted.y(), fitted.width(), fitted.height()}, view.width(),
                                    view.height(), 3840, 2160, p);
    EXPECT_EQ(form.Play_Panel_tc->size(), QSize(want.Width, want.Height));

    // Back at the minimum the picture fits its view again.
    zoom.SetPosition_n32p(zoom.Min_n32p());
    deliver();
    // A position set from code posts once as well, just like a step of the drag.
    EXPECT_EQ(posts_.zoom, changes + 1);
    EXPECT_EQ(form.Play_Panel_tc->geometry(), fitted);
}

TEST_F(OneHostWindow, AnotherWallRefitsWithoutALogin) {
    TMainForm& form = make();
    form.show();
    deliver();
    wall_ = {0, 0, 1000, 4000};  // a tall wall: the picture is as high as its view
    // Changing wall_ notifies nobody, so the fit is asked for directly.
    form.FitLivePicture();
    const QSize view = form.PlayBG_Panel_tc->size();
    EXPECT_EQ(form.Play_Panel_tc->height(), view.height());
    // The wall is a quarter as wide as it is high, so a view 800 px high would give a picture 200
    // px wide.
    EXPECT_EQ(form.Play_Panel_tc->width(), view.height() * 1000 / 4000);
}

TEST_F(OneHostWindow, PreviewFullScreenMovesOnlyTheBackgroundAndRefits) {
    TMainForm& form = make();
    form.show();
    deliver();
    // Remembered to show that the bar under the picture stays in place while the background panel
    // moves to the window.
    const QRect bar = form.FunctionBar_PlayFrame_Panel_tc->geometry();
    form.SetPreviewFullScreen(true);
    EXPECT_EQ(form.PlayBG_Panel_tc->parentWidget(), &form);
    EXPECT_EQ(form.PlayBG_Panel_tc->geometry(), form.rect());
    EXPECT_FALSE(form.PlayBG_Panel_tc->CutCorner_b8p());
    EXPECT_EQ(mirror_.hidden, 1);
    EXPECT_EQ(mirror_.shown, 0);
    EXPECT_EQ(form.FunctionBar_PlayFrame_Panel_tc->geometry(), bar);
    // The picture refits the whole window: as wide as the window for this wall.
    EXPECT_EQ(form.Play_Panel_tc->width(), form.width());
    form.SetPreviewFullScreen(false);
    EXPECT_EQ(form.PlayBG_Panel_tc->parentWidget(), form.PlayFrame_Panel_tc);
    // Back in its frame the panel leaves 2 px free on each side, so a frame of 1000 by 600 would
    // hold a panel of 996 by 596.
    EXPECT_EQ(form.PlayBG_Panel_tc->geometry(),
              QRect(2, 2, form.PlayFrame_Panel_tc->width() - 4, form.PlayFrame_Panel_tc->height() - 4));
    EXPECT_TRUE(form.PlayBG_Panel_tc->CutCorner_b8p());
    EXPECT_EQ(mirror_.shown, 1);
    // The mirror is reparented once on the way out and once on the way back, while hiding and
    // showing happen once each.
    EXPECT_EQ(mirror_.reparents, 2);
    const auto fit = fitPicture(form.PlayBG_Panel_tc->width(), form.PlayBG_Panel_tc->height(), 3840, 2160);
    // The fit is optional and must be checked before it is read.
    ASSERT_TRUE(fit);
    EXPECT_EQ(form.Play_Panel_tc->geometry(), QRect(fit->Picture.Left, fit->Picture.Top, fit->Picture.Width, fit->Picture.Height));
}

TEST_F(OneHostWindow, ThePictureIsShownWithoutAHostCheck) {
    for (const bool oneHost : {false, true}) {
        TMainForm& form = make(oneHost);
        QImage red(64, 36, QImage::Format_RGB888);
        red.fill(Qt::red);
        // The info offered belongs to no host the window knows. The multi-host window therefore
        // shows nothing, while the one-host window does not ask.
        ASSERT_TRUE(form.PictureHandOver().Offer(red, std::make_shared<RZRPWInfo>()));
        deliver();
        EXPECT_EQ(form.PicturesShown(), oneHost ? 1u : 0u);
        // The slot is empty in both variants: a picture that is not shown is still taken out, so
        // it cannot block the next one.
        EXPECT_FALSE(form.PictureHandOver().Waiting());
    }
}

TEST_F(OneHostWindow, FreesNoControlsForWorkers) {
    for (const bool oneHost : {false, true}) {
        TMainForm& form = make(oneHost);
        // A QPointer turns null when its object is destroyed, so it can be asked safely
        // afterwards. If the child survives, its parent panel deletes it along with the window.
        QPointer<QWidget> child = new QWidget(form.Cases_Functions_Panel_tc);
        platform::postMessage(&form, kMsgFreeObject, reinterpret_cast<intptr_t>(child.data()), 0);
        deliver();
        // Deferred deletions run only when asked for by type outside an event loop. Without this
        // line a child marked for deletion would still look alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(child.isNull(), !oneHost);
    }
}

}  // namespace


TEST(TouchWindowHostMessages, ANewWallRectangleIsAskedForAndThePictureFitsIt) {
    LinkedWindow rig;
    // The reply must be in place before open(), because the alignment after the login already asks
    // for the wall.
    rig.reply.limitWall = {0, 0, 1920, 1080};
    rig.server.setReply(rig.reply);
    ASSERT_TRUE(rig.open());
    auto& form = rig.window->Form();
    ASSERT_EQ(rig.align.LimitWallRect_rp(), (common::TRect{0, 0, 1920, 1080}));
    // Full screen first: the re-layout brings the picture back into its frame.
    form.SwitchFullScreenPreview(true);
    ASSERT_TRUE(form.FullScreen());
    const common::TRect tall{0, 0, 1080, 3840};
    rig.reply.limitWall = tall;
    // The new rectangle has to be on the server before the push, since the message carries none
    // and only makes the console ask again.
    rig.server.setReply(rig.reply);
    ASSERT_TRUE(rig.server.push(rig.hostMessage(2, 1901)));
    const QSize view = form.PlayFrame_Panel_tc->size() - QSize(4, 4);
    // The wall is 1080 by 3840, so height is the limit: a view 960 px high would give a picture
    // 270 px wide.
    const auto fit = console::fitPicture(view.width(), view.height(), tall.Width(), tall.Height());
    ASSERT_TRUE(fit);
    const QRect want(fit->Picture.Left, fit->Picture.Top, fit->Picture.Width, fit->Picture.Height);
    // The wait is for the picture's final place. The rectangle had to be fetched and laid out for
    // that, so the lines below can check their values without waiting.
    EXPECT_TRUE(testsupport::waitDelivering([&] { return form.Play_Panel_tc->geometry() == want; }, 20s))
        << form.Play_Panel_tc->geometry().width() << "x" << form.Play_Panel_tc->geometry().height();
    EXPECT_EQ(rig.align.LimitWallRect_rp(), tall);
    EXPECT_FALSE(form.FullScreen());
    EXPECT_EQ(form.PlayBG_Panel_tc->geometry(), QRect(QPoint(2, 2), view));
    // A new wall is handled inside the running window and asks for no restart.
    EXPECT_EQ(rig.restarts, 0);
}

TEST(TouchWindowHostMessages, ALoginAgainSelectsTheCaseTab) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto& form = rig.window->Form();
    // Another tab is chosen first. The case tab is already selected after the first show, so the
    // last check would otherwise pass without a second login.
    form.TabButtonClick(*form.ViewCycle_Button_tc);
    ASSERT_FALSE(form.CaseManager_Button_tc->Selected_b8m);
    rig.server.dropLogin();
    // The link has to notice the lost connection before the beat; a beat on a socket that still
    // looks active would have no reason to log in again.
    ASSERT_TRUE(testsupport::waitFor([&] { return !rig.link->ClientSocket_Login_tp().CheckActive(); }, 20s));
    rig.link->HeartTick();
    EXPECT_TRUE(testsupport::waitDelivering([&] { return rig.window->Relogins() >= 1; }, 20s));
    EXPECT_TRUE(form.CaseManager_Button_tc->Selected_b8m);
}

TEST(TouchWindowHostMessages, TheSplitLinesStateIsTheLinks) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    // Turned over from what the login gave, then back.
    for (const bool hidden : {!rig.link->HideSplitLine_b8p(), rig.link->HideSplitLine_b8p()}) {
        // Both loop values were read before the first pass, so the second pass brings back the
        // login's state instead of turning over whatever is current.
        auto head = makeHead(2, 535, kComponentControlServer, kComponentTouchConsole, kMessageHeadSize);
        head.Value_n16 = hidden ? 1 : 0;
        ASSERT_TRUE(rig.server.push(head.bytes()));
        EXPECT_TRUE(testsupport::waitDelivering([&] { return rig.link->HideSplitLine_b8p() == hidden; }, 20s));
    }
}

TEST(TouchWindowHostMessages, ADepotListFromTheLinkFillsTheOneHostsDepot) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    std::vector<uint8_t> body;
    console::appendDepotEntry(body, {0, u"clip.mp4"});
    console::appendDepotEntry(body, {0, u"talk.mp4"});
    // The length in the head covers head and body together, so the body has to be complete before
    // the head is made.
    auto head = makeHead(1, 210, kComponentControlServer, kComponentTouchConsole,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    // The number of entries travels in the head and must match the two appended above.
    head.Value_n32 = 2;
    auto bytes = head.bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    ASSERT_TRUE(rig.server.push(bytes));
    const uint64_t hostId = rig.host->Record()->Head_r.ID_u64;
    std::optional<console::DepotList> list;
    // The list is empty as an optional until the depot knows this host and kind, hence the test
    // before its size is read.
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] { return (list = rig.host->Depot().GetMaterialFileList(hostId, 0)) && list->size() == 2; }, 20s));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->front(), u"clip.mp4");
}

TEST(TouchWindowHostMessages, ARestartMessageRestarts) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    ASSERT_TRUE(rig.server.push(rig.hostMessage(2, 545)));
    // The restart callback only adds to a count here, so the test process goes on.
    EXPECT_TRUE(testsupport::waitDelivering([&] { return rig.restarts == 1; }, 20s));
}

TEST(TouchRestart, TheArgumentCarriesAddressAndUserAndReadsBack) {
    const std::string argument = console::touch::restartArgument("10.1.2.3", u"operator");
    EXPECT_EQ(argument, ";Restart;10.1.2.3;operator;");
    // The argument is read back from a whole command line with the program's name in front, so the
    // parser has to find its marker inside the text.
    const auto back = console::touch::parseRestart("touchconsole " + argument);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->address, "10.1.2.3");
    EXPECT_EQ(back->user, u"operator");
}

namespace {

struct KindCase {
    const char* name;
    uint8_t appKind, dktKind;
    bool viewEdit;
};

// Runs the one-host window with a real host manager, since the place of the buttons depends on the
// kind of the current host. Discovery is off and the tick is zero, so the only host is the one the
// test adds.
class OneHostKinds : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override {
        testsupport::widgetApp();
        TZRPWManager::Settings s;
        s.programDir = dir_.path();
        s.keyFile = dir_.path() / "key" / "secret.key";
        s.discovery = false;
        s.tick = 0ms;
        manager_ = std::make_unique<TZRPWManager>(s);
    }
    void TearDown() override {
        // The manager outlives the form here, so it must let go of the form before that is
        // destroyed.
        manager_->SetMainForm(nullptr);
        form_.reset();
    }
    testsupport::ScratchDir dir_;
    std::unique_ptr<TZRPWManager> manager_;
    std::unique_ptr<TMainForm> form_;
};

TEST_P(OneHostKinds, PlaceTheEditAndBottomButtons) {
    const KindCase& c = GetParam();
    TMainForm::Settings s;
    s.manager = manager_.get();
    s.bounds = common::TRect{0, 0, 1920, 1080};
    s.variant = RWindowVariant::oneHost([] { return common::TRect{0, 0, 1920, 1080}; });
    form_ = std::make_unique<TMainForm>(std::move(s));
    manager_->SetMainForm(form_.get());
    auto record = std::make_shared<RZRPWInfo>();
    record->Head_r.ID_u64 = 7;
    record->Head_r.WorkArea_r = {0, 0, 1920, 1080};
    record->Addr_pc16 = u"127.0.0.1";
    record->Logined_b8 = true;
    record->AppKind_u8 = c.appKind;
    record->DktKind_u8 = c.dktKind;
    // The record is added to the manager before it is made current, and the delivery below lets
    // the window handle the change.
    ASSERT_TRUE(manager_->AddZRPW(record));
    form_->show();
    manager_->SetZRPWInfo_Current_prp(record);
    deliver();
    TMainForm& form = *form_;
    form.ShowPageButtonsByHostKind();
    auto* bar = form.FunctionBar_PlayFrame_Panel_tc;
    EXPECT_EQ(form.ViewEdit_Button_tc->isVisibleTo(bar), c.viewEdit);
    const int full = form.FullScreenSwitch_Button_tc->x();
    // The row is measured leftwards from the full-screen button in steps of 138 px. With the edit
    // button shown it takes the first step and the four others stand at 276 to 690 px; with it
    // hidden they close up to 138 to 552 px.
    int at = full - 138;
    if (c.viewEdit) {
        EXPECT_EQ(form.ViewEdit_Button_tc->x(), at);
        at -= 138;
    }
    for (auto* b : {form.StopAllPreview_Button_tc, form.StopPreview_Button_tc, form.CloseAllSound_Button_tc,
                    form.OpenAllSound_Button_tc}) {
        EXPECT_EQ(b->x(), at);
        at -= 138;
    }
    // The managers 16 px apart from the viewer manager down; the keyboard 32 px
    // below the system manager.
    const auto gapBelow = [](QWidget* upper, QWidget* lower) { return lower->y() - upper->geometry().bottom() - 1; };
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1 in the gap: a button
    // at 62 with height 32 ends at 93, and one starting at 110 leaves 110 - 93 - 1 = 16 free rows.
    EXPECT_EQ(gapBelow(form.ViewerManager_Button_tc, form.ViewerTemplates_Button_tc), 16);
    EXPECT_EQ(gapBelow(form.ViewerTemplates_Button_tc, form.ScrollTitle_Button_tc), 16);
    EXPECT_EQ(gapBelow(form.ScrollTitle_Button_tc, form.MaterialDepotManager_Button_tc), 16);
    EXPECT_EQ(gapBelow(form.SystemManager_Button_tc, form.Keyboard_Button_tc), 32);
    EXPECT_EQ(form.Keyboard_Button_tc->x(), form.SystemManager_Button_tc->x());
}

// The second kind is 0 in every row, so the differences in the edit button come from the first
// kind alone.
const KindCase kKindCases[] = {
    {"Kind4KeepsTheEditButtonHidden", 4, 0, false},
    {"Kind5ShowsItAndShiftsTheBottomButtons", 5, 0, true},
    {"Kind1ShowsIt", 1, 0, true},
    {"Kind11ShowsIt", 11, 0, true},
    {"Kind2HidesIt", 2, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, OneHostKinds, ::testing::ValuesIn(kKindCases), testsupport::RowName());

}  // namespace

TEST(OneHostLogo, ReadOnceAtCreationThenDeleted) {
    testsupport::widgetApp();
    testsupport::ScratchDir dir;
    const auto file = dir.path() / "System" / "Lg.png";
    // QImage::save creates no folder, so the parent directory is made first.
    std::filesystem::create_directories(file.parent_path());
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::yellow);
    ASSERT_TRUE(logo.save(QString::fromStdString(file.string())));
    TMainForm::Settings s;
    s.bounds = common::TRect{0, 0, 1920, 1080};
    s.variant = RWindowVariant::oneHost([] { return common::TRect{0, 0, 1920, 1080}; }, file);
    TMainForm form(std::move(s));
    // The constructor has read the file and deleted it, so the window must keep the picture itself
    // from here on.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(form.Logo_Image_tc->isVisibleTo(form.FunctionBar_PlayFrame_Panel_tc));
    // The 200 by 100 file is shown at 120 by 60, so its 2:1 shape is kept.
    EXPECT_EQ(form.Logo_Image_tc->size(), QSize(120, 60));
    EXPECT_EQ(form.Logo_Image_tc->Picture().pixelColor(5, 5), QColor(Qt::yellow));
    // A host becoming current reads no logo and clears none.
    platform::postMessage(&form, kMsgConsoleCurrentHost, 0, 0);
    deliver();
    // The file is gone by now: a second read would find nothing, and a reset would leave the logo
    // empty or hidden.
    EXPECT_TRUE(form.Logo_Image_tc->isVisibleTo(form.FunctionBar_PlayFrame_Panel_tc));
    EXPECT_EQ(form.Logo_Image_tc->size(), QSize(120, 60));
}

TEST(OneHostLogo, AMissingFileLeavesTheLogoAlone) {
    testsupport::widgetApp();
    testsupport::ScratchDir dir;
    TMainForm::Settings s;
    s.bounds = common::TRect{0, 0, 1920, 1080};
    s.variant = RWindowVariant::oneHost([] { return common::TRect{0, 0, 1920, 1080}; }, dir.path() / "System" / "Lg.png");
    TMainForm form(std::move(s));
    EXPECT_EQ(form.Logo_Image_tc->width(), 0);
    EXPECT_TRUE(form.Logo_Image_tc->Picture().isNull());
    // The directory is still empty, so looking for the logo does not create its folder either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

namespace {

// Builds the inputs message by filling a temporary list view and letting it encode itself, so the
// test needs no copy of the record layout. An empty vector gives an empty list and a count of 0.
std::vector<uint8_t> inputsMessage(const std::vector<panel::RInputerTile>& records, int16_t stopEditTime) {
    panel::TInputerListView list;
    for (const auto& r : records) list.Add_ViewItem(340, 110)->Source_r = r;
    const auto body = list.EncodeInputList();
    auto head = makeHead(1, 204, kComponentControlServer, kComponentTouchConsole,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    // The two head values are separate: the 16-bit one is the stop-edit time, the 32-bit one the
    // number of records.
    head.Value_n16 = stopEditTime;
    head.Value_n32 = static_cast<int32_t>(records.size());
    auto bytes = head.bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

panel::RInputerTile sharer(uint8_t developer, std::array<uint8_t, 4> ip, std::u16string id, std::u16string alias) {
    panel::RInputerTile t;
    t.Head_au8[8] = developer;
    t.Head_au8[9] = 2;
    // The address goes into bytes 12 to 15 in reading order, its first number at 12.
    for (size_t i = 0; i < 4; ++i) t.Head_au8[12 + i] = ip[i];
    t.ID_s16 = std::move(id);
    t.Name_s16 = std::move(alias);
    return t;
}

}  // namespace

TEST(TouchWindowHostMessages, TheInputsFromTheLinkTakeTheTouchStatesAndACountOf0ClearsThem) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto* inputs = rig.window->Sources().Inputs();
    auto* strip = rig.window->Form().Desktops_Functions_Panel_tc;
    // The two records differ on purpose: the first has an address but no alias, the second an
    // alias but an address of zeros.
    ASSERT_TRUE(rig.server.push(inputsMessage(
        {sharer(0, {192, 168, 1, 20}, u"dt-1", u""), sharer(100, {0, 0, 0, 0}, u"cap-1", u"Capture")}, 45)));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return inputs->ItemCount_n32p() == 2; }, 20s));
    // The time comes from the head of the same message, so it is there as soon as the records are.
    EXPECT_EQ(rig.window->StopEditTime(), 45);
    const auto* own = inputs->Get_ViewItem(0);
    EXPECT_TRUE(own->Online_b8p());
    // With no alias to show, the name falls back to the address, so both labels read the same.
    EXPECT_EQ(own->Name_tp()->text(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(own->Info_tp()->text(), QStringLiteral("192.168.1.20"));
    const auto* local = inputs->Get_ViewItem(1);
    EXPECT_TRUE(local->Online_b8p());
    // An address of all zeros is shown as empty text and not as four zeros.
    EXPECT_EQ(local->Info_tp()->text(), QString());
    EXPECT_EQ(local->Name_tp()->text(), QStringLiteral("Capture"));
    EXPECT_TRUE(strip->isVisibleTo(strip->parentWidget()));
    // A count of 0 is a real list and not a missing one, so the two items have to go.
    ASSERT_TRUE(rig.server.push(inputsMessage({}, 45)));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return inputs->ItemCount_n32p() == 0; }, 20s));
}

TEST(TouchDispatchRows, WithoutHostChecksARowRunsWithNoCurrentHost) {
    for (const bool checks : {true, false}) {
        int splitLines = 0;
        THostMessageDispatch::Targets targets;
        targets.checksHost = checks;
        // A call with false would add 100, so a total of exactly 1 proves a single call with the
        // right value.
        targets.splitLines = [&](bool hidden) { splitLines += hidden ? 1 : 100; };
        THostMessageDispatch dispatch(std::move(targets));
        auto head = makeHead(2, 535, kComponentControlServer, kComponentTouchConsole, kMessageHeadSize);
        head.Value_n16 = 1;
        // The null record stands for having no current host. The return value tells whether the
        // row ran, so with checks on it must be false.
        EXPECT_EQ(dispatch.Dispatch(head.bytes(), nullptr), !checks);
        EXPECT_EQ(splitLines, checks ? 0 : 1);
    }
}

TEST(TouchWindowHostMessages, ANewLanguageFromTheHostRecaptionsTheOpenForms) {
    LinkedWindow rig;
    testsupport::writeLanguageLibrary(rig.dir.path());
    TLanguageManager language(rig.dir.path());
    language.SetCurrentLanguageID_u32p(1033);
    // The window takes the manager when it is built, so this has to come before open().
    rig.language = &language;
    rig.reply.languageId = 1031;
    rig.server.setReply(rig.reply);
    ASSERT_TRUE(rig.open());
    // The link gets the manager only after the login. The captions therefore still read 1033
    // below, although the server's reply names 1031.
    rig.link->SetLanguageManager(&language);
    auto& form = rig.window->Form();
    // The labels are held across the change, so the test sees that open forms get new text in
    // place and are not built again.
    auto* media = form.PageButtons[0]->Caption_tp();
    auto* timed = rig.window->Sources().TimedUpdate_WEB_CheckBox_tc;
    // The test library's texts show their own origin: 1033:515 is text 515 in language 1033.
    ASSERT_EQ(media->text(), QStringLiteral("1033:515"));
    ASSERT_EQ(timed->text(), QStringLiteral("1033:1887"));
    // The host reports its language: kind 2, language 1031.
    auto head = makeHead(1, 220, kComponentControlServer, kComponentTouchConsole, kMessageHeadSize + 4);
    head.Value_n32 = 2;
    auto bytes = head.bytes();
    for (const uint8_t b : {0x07, 0x04, 0x00, 0x00}) bytes.push_back(b);
    ASSERT_TRUE(rig.server.push(bytes));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return media->text() == QStringLiteral("1031:515"); }, 20s))
        << media->text().toStdString();
    EXPECT_EQ(timed->text(), QStringLiteral("1031:1887"));
    // The manager is declared after the rig and so is destroyed before it; the link lets go of it
    // while it still exists.
    rig.link->SetLanguageManager(nullptr);
}

namespace {

// Puts the number together byte by byte, lowest first, so neither alignment nor the machine's byte
// order matters. The message must hold at least eight bytes from the given offset.
uint64_t u64At(const std::vector<uint8_t>& m, size_t at) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v |= uint64_t{m[at + i]} << (8 * i);
    return v;
}

}  // namespace

TEST(TouchSourceEdits, LoggedOutOnlyTheWebSiteIsAttemptedLoggedInAllGoFromTheTouchConsole) {
    for (const bool logged : {false, true}) {
        auto record = std::make_shared<RZRPWInfo>();
        record->Logined_b8 = logged;
        // All eight bytes differ, so an id written in the wrong order or at the wrong offset would
        // be noticed.
        record->LoginID_u64 = 0x0102030405060708ull;
        std::vector<std::vector<uint8_t>> sent;
        TSourceEdits edits({[record] { return record; },
                            [&sent](const PZRPWInfo&, std::span<const uint8_t> m) {
                                // A span does not own its bytes, so each message is copied for the
                                // checks after the call.
                                sent.emplace_back(m.begin(), m.end());
                                return int64_t(m.size());
                            },
                            kComponentTouchConsole, true});
        RSharerRecord sharer{u"dt-1", u"Old", u"", 1};
        std::u16string name = u"App", program = u"/bin/app", args;
        edits.DeleteWebSite(0);
        edits.DeleteAllWebSites(3);
        edits.AddApp(name, program, args);
        edits.DeleteApp(1);
        edits.DeleteAllApps(2);
        edits.ModifySharer(&sharer, u"New", 1, 40);
        // Logged out, all six edits above are dropped before the send callback. The web site added
        // next still goes out, so the totals become 7 and 1.
        EXPECT_EQ(sent.size(), logged ? 6u : 0u);
        RWebSiteEdit site;
        site.Site_s16 = u"http://127.0.0.1/";
        edits.AddWebSite(site);
        ASSERT_EQ(sent.size(), logged ? 7u : 1u);
        EXPECT_EQ(RMessageHead_Head::read(sent.back())->SubType_e16, kSubAddWebSite);
        for (const auto& m : sent) {
            const auto head = RMessageHead_Head::read(m);
            ASSERT_TRUE(head);
            EXPECT_EQ(head->Sender_e16, kComponentTouchConsole) << head->SubType_e16;
            EXPECT_EQ(head->Recevier_e16, kComponentControlServer);
            // This holds in the logged-out pass too: the record keeps its id there, and the one
            // message sent carries it.
            EXPECT_EQ(u64At(m, 24), 0x0102030405060708ull);
        }
    }
}

TEST(TouchWindowHostMessages, AWebSiteAddedReachesTheHostFromTheTouchConsoleWithTheLinksLogin) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto& sources = rig.window->Sources();
    sources.URL_WEB_Memo_tc->setPlainText(QStringLiteral("http://127.0.0.1/wall"));
    EXPECT_TRUE(sources.AddWebSite());
    std::optional<std::vector<uint8_t>> got;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            // The loop does not stop at the first match, so with several such messages the latest
            // is kept.
            for (const auto& m : rig.server.received())
                if (const auto h = RMessageHead_Head::read(m); h && h->SubType_e16 == kSubAddWebSite) got = m;
            return got.has_value();
        },
        20s));
    ASSERT_TRUE(got);
    EXPECT_EQ(RMessageHead_Head::read(*got)->Sender_e16, kComponentTouchConsole);
    EXPECT_EQ(u64At(*got, 24), rig.link->LoginID_u64p());
}
