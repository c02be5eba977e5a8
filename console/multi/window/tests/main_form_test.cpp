// The main window headless, on a monitor layout of WALL_MONITORS: its
// placements, the dispatchers, host kinds, the logo, captions, the live
// picture's hand-over, panning, wheel and fit, full screen and the size frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "console/controls/play_frame_zoom_bar.h"
#include "console/controls/png_button.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/radio_button.h"
#include "host/viewers/viewer/size_rectangle_frame.h"
#include "platform/screens.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace fs = std::filesystem;
using namespace console;
using namespace std::chrono_literals;

namespace {

// Sets the monitors by the environment, as a headless run of the program gets them.
void useMonitors(const char* layout) {
    ::setenv("WALL_MONITORS", layout, 1);
    // The variable has to be in place before the layout is cleared, so that whatever asks for the
    // monitors next finds the new value and not the one of an earlier test or loop pass.
    platform::clearMonitorLayout();
}

// Stands in for the wall mirror and counts the calls the form makes. Arguments are dropped, so a
// test can tell that a press or move arrived, but not where. The counters start at zero for a
// test, since gtest builds a new fixture object for each one.
struct RecordingMirror : IWallMirror {
    int downs = 0, moves = 0, ups = 0, reparents = 0, hides = 0, refreshes = 0;
    int open = 0, close = 0, stopAll = 0, stop = 0, splitLines = 0;
    void RefreshViewerBounds() override { ++refreshes; }
    void OpenAllSound() override { ++open; }
    void CloseAllSound() override { ++close; }
    void StopAllPlay() override { ++stopAll; }
    void StopCurrentViewer() override { ++stop; }
    void ViewerMouseDown(QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) override { ++downs; }
    void ViewerMouseMove(QWidget*, Qt::MouseButtons, Qt::KeyboardModifiers, int, int) override { ++moves; }
    void ViewerMouseUp(QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) override { ++ups; }
    void HideActiveViewerSign() override { ++hides; }
    void Reparent() override { ++reparents; }
    void DrawSplitLines_SplitLinesPanel() override { ++splitLines; }
};

PZRPWInfo host(uint64_t id, common::TRect area, bool logined = true) {
    auto h = std::make_shared<RZRPWInfo>();
    h->Head_r.ID_u64 = id;
    h->Head_r.WorkArea_r = area;
    h->Addr_pc16 = u"127.0.0." + std::u16string(1, static_cast<char16_t>(u'0' + id % 10));
    h->UserName_pc16 = u"admin";
    h->Logined_b8 = logined;
    return h;
}

// Owns the objects a main window needs and hands the form plain pointers to them. A test calls
// make, sets up views or hooks, and shows the form itself, because several checks depend on what
// happens during the first show.
class MainFormTest : public ::testing::Test {
protected:
    // The application object comes first, as Qt allows no widget without one. The monitor layout
    // is set before any form exists, so a test that wants another one calls useMonitors again
    // before make. Language files, program folder and key file all lie under the scratch tree,
    // which keeps a run away from real settings.
    void SetUp() override {
        testsupport::widgetApp();
        useMonitors("*1920x1080+0+0");
        language_ = std::make_unique<TLanguageManager>(tree_.path());
        TZRPWManager::Settings s;
        s.programDir = tree_.path();
        s.keyFile = tree_.path() / "key" / "secret.key";
        s.discovery = false;
        s.tick = 0ms;
        manager_ = std::make_unique<TZRPWManager>(s);
    }
    // The manager is told to forget the form before the form is destroyed; in the other order it
    // would hold a dangling pointer for a moment. The check on manager_ covers a SetUp that
    // stopped before creating it. Removing the variable keeps this layout from leaking into later
    // tests of the same process.
    void TearDown() override {
        if (manager_) manager_->SetMainForm(nullptr);
        form_.reset();
        ::unsetenv("WALL_MONITORS");
        platform::clearMonitorLayout();
    }
    // Creates the form but does not show it. The manager learns of the form here, and the
    // recording mirror is attached after construction, so calls made by the constructor itself
    // cannot be counted. The returned reference is valid until form_ is reset or make is called
    // again.
    TMainForm& make(RMainFormHooks hooks = {}) {
        form_ = std::make_unique<TMainForm>(TMainForm::Settings{manager_.get(), language_.get(), nullptr, hooks});
        manager_->SetMainForm(form_.get());
        form_->SetWallMirror(&mirror_);
        return *form_;
    }
    // Runs what has been posted so far, without an event loop. Deferred deletions are the
    // exception: Qt holds them back here, and a test that waits for one must ask for that event
    // type by name.
    void deliver() { QCoreApplication::sendPostedEvents(); }
    // Changing the current host and the form's reaction to it are two steps: the manager is
    // switched first, then the posted events are run. Anything queued earlier is delivered in the
    // same go, already under the new host. Null is allowed and means no current host.
    void makeCurrent(const PZRPWInfo& h) {
        manager_->SetZRPWInfo_Current_prp(h);
        deliver();
    }

    // The order of these members matters, as they are destroyed from last to first: the form goes
    // before the mirror, manager and language it points to, and the scratch tree goes last, after
    // the objects that were given paths inside it.
    testsupport::ScratchTree tree_;
    std::unique_ptr<TLanguageManager> language_;
    std::unique_ptr<TZRPWManager> manager_;
    RecordingMirror mirror_;
    std::unique_ptr<TMainForm> form_;
};

// RPlace holds a corner and a size, as QRect does, so the fields pass straight through. A
// common::TRect holds four edges instead and must not be converted this way.
QRect placeOf(const RPlace& p) { return QRect(p.Left, p.Top, p.Width, p.Height); }

TEST_F(MainFormTest, FrameAndPagesSitWhereTheMonitorPutsThem) {
    TMainForm& form = make();
    form.show();
    EXPECT_EQ(form.geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("KWX_QDMX_touchconsole"));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.PlayFrame_Panel_tc->geometry(), QRect(509, 34, 1236, 696));
    EXPECT_EQ(form.FunctionItems_Panel_tc->geometry(), QRect(103, 19, 340, 776));
    // This rectangle is given by its edges: 492 to 1888 is 1396 wide and 16 to 798 is 782 high.
    // The panel checked above lies inside it, ending at 509 + 1236 = 1745 and 34 + 696 = 730.
    EXPECT_EQ(form.Layout().PlayFrame_Rect, (common::TRect{492, 16, 1888, 798}));
    // The background panel sits 2 px inside its frame and follows its size.
    EXPECT_EQ(form.PlayBG_Panel_tc->geometry(), QRect(2, 2, 1232, 692));
    // Resizing the frame alone must be enough to move the background along: 1000 - 2 * 2 = 996 and
    // 500 - 2 * 2 = 496. Later tests rely on this to get a background of a chosen size.
    form.PlayFrame_Panel_tc->resize(1000, 500);
    EXPECT_EQ(form.PlayBG_Panel_tc->geometry(), QRect(2, 2, 996, 496));
    EXPECT_TRUE(form.Showed_b8m);
}

TEST_F(MainFormTest, OtherMonitorsFollowTheSameFormulas) {
    // In the third layout the star stands on the second monitor, and the form is expected to take
    // that one's 1366 x 768, not the size of the first in the list.
    for (const auto& [layout, w, h] : {std::tuple{"*2560x1440+0+0", 2560, 1440}, std::tuple{"*1366x768+0+0", 1366, 768},
                                       std::tuple{"1920x1080+0+0,*1366x768+1920+0", 1366, 768}}) {
        useMonitors(layout);
        TMainForm& form = make();
        form.show();
        // The width of the right bar is an input to the formulas, not a result, so it is read from
        // the form that was just shown. The other places follow from it and from the monitor's
        // size.
        const RMainLayout expected = mainLayout(w, h, form.RightFunctionBar_Panel_tc->width());
        EXPECT_EQ(form.size(), QSize(w, h)) << layout;
        EXPECT_EQ(form.PlayFrame_Panel_tc->geometry(), placeOf(expected.PlayFrame_Panel)) << layout;
        EXPECT_EQ(form.FunctionItems_Panel_tc->geometry(), placeOf(expected.FunctionItems)) << layout;
        EXPECT_EQ(form.RightFunctionBar_Panel_tc->geometry(), placeOf(expected.RightFunctionBar)) << layout;
        EXPECT_EQ(form.FunctionBar_PlayFrame_Panel_tc->geometry(), placeOf(expected.FunctionBar)) << layout;
        form_.reset();
    }
}

// Positions count from the bar's right edge, so they hold for any bar width W: full screen at W -
// 209, view edit at W - 347, stop all at W - 485 and open all sound at W - 899. The page buttons
// are 130 high but 80 apart, so neighbours overlap by 50: the first covers 18 to 148 and the
// second starts at 98.
TEST_F(MainFormTest, FunctionButtonsStandInTheirOrderFromTheRight) {
    TMainForm& form = make();
    form.show();
    const int barWidth = form.FunctionBar_PlayFrame_Panel_tc->width();
    EXPECT_EQ(form.FullScreenSwitch_Button_tc->x(), barWidth - 192 - 17);
    EXPECT_EQ(form.ViewEdit_Button_tc->x(), form.FullScreenSwitch_Button_tc->x() - 138);
    EXPECT_EQ(form.StopAllPreview_Button_tc->x(), form.ViewEdit_Button_tc->x() - 138);
    EXPECT_EQ(form.OpenAllSound_Button_tc->x(), form.StopAllPreview_Button_tc->x() - 3 * 138);
    EXPECT_EQ(form.FullScreenSwitch_Button_tc->y(), form.FunctionBar_PlayFrame_Panel_tc->height() - 63);
    // The page buttons run down the left, 80 apart.
    for (size_t i = 0; i < kSourcePages; ++i)
        EXPECT_EQ(form.PageButtons[i]->geometry(), QRect(18, 18 + 80 * static_cast<int>(i), 70, 130));
}

TEST_F(MainFormTest, PageDispatcherShowsOnlyTheChosenPage) {
    TMainForm& form = make();
    // The views are made without a parent and handed to the form. Once a view has been placed
    // under one of the form's panels, Qt deletes it together with that panel, so the test frees
    // nothing.
    std::array<QWidget*, kSourcePages> views{};
    for (size_t i = 0; i < kSourcePages; ++i) {
        views[i] = new QWidget;
        form.SetSourceView(static_cast<ESourcePage>(i), views[i]);
    }
    form.show();
    auto* video = form.PageButtons[static_cast<size_t>(ESourcePage::VideoDevice)];
    auto* media = form.PageButtons[static_cast<size_t>(ESourcePage::Media)];
    form.SourcePageButtonClick(*video);
    EXPECT_TRUE(views[static_cast<size_t>(ESourcePage::VideoDevice)]->isVisible());
    form.SourcePageButtonClick(*media);
    for (size_t i = 0; i < kSourcePages; ++i) {
        // Asks both the view and the widget it lies in, since a page may be switched by hiding
        // either of them. isVisibleTo stops at the function panel, so the answer does not depend
        // on whether the window above it is shown.
        const bool shown = views[i]->isVisibleTo(form.FunctionItems_Panel_tc) &&
                           views[i]->parentWidget()->isVisibleTo(form.FunctionItems_Panel_tc);
        EXPECT_EQ(shown, i == static_cast<size_t>(ESourcePage::Media)) << i;
    }
    EXPECT_TRUE(media->Selected_b8m);
    EXPECT_FALSE(video->Selected_b8m);
    // The number at the end of the resource name carries the state: 3 for the selected page and 1
    // for one at rest. The button clicked before must fall back to 1, which shows that selecting a
    // page also releases the previous one.
    EXPECT_EQ(media->ResourceName_s16p(), QStringLiteral("LeftFunc_3"));
    EXPECT_EQ(video->ResourceName_s16p(), QStringLiteral("LeftFunc_1"));
    // A second click keeps it selected and shows its view again.
    views[static_cast<size_t>(ESourcePage::Media)]->hide();
    form.SourcePageButtonClick(*media);
    EXPECT_TRUE(media->Selected_b8m);
    EXPECT_TRUE(views[static_cast<size_t>(ESourcePage::Media)]->isVisible());
    // The web page shows its panel, its list as wide as the panel and 20 more.
    form.SourcePageButtonClick(*form.PageButtons[static_cast<size_t>(ESourcePage::Web)]);
    EXPECT_TRUE(form.WEB_Panel_tc->isVisible());
    EXPECT_EQ(views[static_cast<size_t>(ESourcePage::Web)]->width(), form.WEB_Panel_tc->width() + 20);
    EXPECT_FALSE(views[static_cast<size_t>(ESourcePage::Media)]->isVisible());
}

// The form has to remember the chosen controller apart from the tab. Leaving for the case tab
// hides the PPT controller, and coming back must bring PPT again and not the video controller that
// is shown when nothing has been chosen yet.
TEST_F(MainFormTest, ControllerTabRemembersTheLastController) {
    TMainForm& form = make();
    std::array<QWidget*, kBottomViews> views{};
    for (size_t i = 0; i < kBottomViews; ++i) {
        views[i] = new QWidget;
        form.SetBottomView(static_cast<EBottomView>(i), views[i]);
    }
    form.show();
    const auto shown = [&](EBottomView v) { return views[static_cast<size_t>(v)]->isVisible(); };
    EXPECT_TRUE(shown(EBottomView::Cases));  // the case tab after the show
    EXPECT_TRUE(form.CaseManager_Button_tc->Selected_b8m);
    // Two buttons are selected at once because TabButtonClick serves two separate groups. Choosing
    // ViewCtrl releases CaseManager, while choosing DeviceManager releases PlayManager, as the
    // checks further down show.
    EXPECT_TRUE(form.PlayManager_Button_tc->Selected_b8m);
    form.TabButtonClick(*form.ViewCtrl_Button_tc);
    EXPECT_TRUE(shown(EBottomView::MediaControlers));  // video when none was chosen
    form.ControllerButtonClick(*form.PPTCtrl_Button_tc);
    EXPECT_TRUE(shown(EBottomView::PPTControlers));
    EXPECT_FALSE(shown(EBottomView::MediaControlers));
    EXPECT_FALSE(form.VideoCtrl_Button_tc->Selected_b8m);
    form.TabButtonClick(*form.CaseManager_Button_tc);
    EXPECT_TRUE(shown(EBottomView::Cases));
    EXPECT_FALSE(shown(EBottomView::PPTControlers));
    form.TabButtonClick(*form.ViewCtrl_Button_tc);
    EXPECT_TRUE(shown(EBottomView::PPTControlers));
    EXPECT_FALSE(shown(EBottomView::Cases));
    EXPECT_FALSE(shown(EBottomView::MediaControlers));
    EXPECT_TRUE(form.ViewCtrl_Functions_Panel_tc->isVisible());
    EXPECT_EQ(form.ViewCtrl_Functions_Panel_tc->geometry(),
              QRect(form.Bottom_FunctionBar_BG_Panel_tc->width() - 443, 69, 443, 143));
    EXPECT_FALSE(form.CaseManager_Button_tc->Selected_b8m);
    // The function tab swaps the host editor and list for the function editor.
    form.TabButtonClick(*form.DeviceManager_Button_tc);
    EXPECT_TRUE(form.Multiconsole_Functions_Panel_tc->isVisible());
    EXPECT_FALSE(form.ZRPWListView_tc->isVisible());
    EXPECT_FALSE(form.PlayManager_Button_tc->Selected_b8m);
}

// One host kind and what the window must show for it. The two numbers are the input, the four
// flags the expected result, and the name labels the row in the test's output.
struct KindPagesRow {
    const char* name;
    uint8_t app, dkt;
    bool inputs, video, docks, deviceManager;
};
class HostKindPages : public MainFormTest, public ::testing::WithParamInterface<KindPagesRow> {};

// The kinds are written into the record before the host is added and made current, because the
// pages are worked out when the form hears of the new current host. Media and Office are expected
// for any row, so they have no column in the table.
TEST_P(HostKindPages, PagesAndRightButtonsFollowTheHost) {
    const KindPagesRow& row = GetParam();
    TMainForm& form = make();
    form.show();
    auto h = host(7, {0, 0, 1920, 1080});
    h->AppKind_u8 = row.app;
    h->DktKind_u8 = row.dkt;
    ASSERT_TRUE(manager_->AddZRPW(h));
    makeCurrent(h);
    const auto page = [&](ESourcePage p) { return form.PageButtons[static_cast<size_t>(p)]->isVisible(); };
    EXPECT_TRUE(page(ESourcePage::Media));
    EXPECT_TRUE(page(ESourcePage::Office));
    EXPECT_EQ(page(ESourcePage::Input), row.inputs);
    EXPECT_EQ(page(ESourcePage::VideoDevice), row.video);
    EXPECT_EQ(page(ESourcePage::DockSoft), row.docks);
    EXPECT_EQ(page(ESourcePage::DockApp), row.docks);
    EXPECT_EQ(form.VideoDeviceManager_Button_tc->isVisible(), row.deviceManager);
    // QRect::bottom is the last row inside the rectangle, so 1 is added to get the first row below
    // it; 16 more is the gap. If the device manager button is hidden, the system button moves up
    // to stand below the depot button and leaves no hole.
    const int depotBottom = form.MaterialDepotManager_Button_tc->geometry().bottom() + 1;
    EXPECT_EQ(form.ViewerManager_Button_tc->pos(), QPoint(12, 16));
    EXPECT_EQ(form.SystemManager_Button_tc->y(),
              row.deviceManager ? form.VideoDeviceManager_Button_tc->geometry().bottom() + 1 + 16 : depotBottom + 16);
}

// The rows pin down that both numbers count. 3 with 0 differs from 1 with 0 in the dock pages
// alone, and 10 with 3 has the input page without video devices. In these rows the device manager
// button goes together with the video page.
INSTANTIATE_TEST_SUITE_P(Kinds, HostKindPages,
                         ::testing::Values(KindPagesRow{"TenWithThreeInputsOnly", 10, 3, true, false, false, false},
                                           KindPagesRow{"ZeroWithZeroNothing", 0, 0, false, false, false, false},
                                           KindPagesRow{"ThreeWithZeroDevices", 3, 0, true, true, false, true},
                                           KindPagesRow{"OneWithZeroEverything", 1, 0, true, true, true, true}),
                         testsupport::RowName());

// A host that is not logged in can still be added and made current. The form must then hide the
// page buttons and also the view that was open, or the user would go on seeing a list that belongs
// to no session.
TEST_F(MainFormTest, HostNotLoggedInHidesThePages) {
    TMainForm& form = make();
    auto* media = new QWidget;
    form.SetSourceView(ESourcePage::Media, media);
    form.show();
    auto h = host(8, {0, 0, 1920, 1080}, false);
    ASSERT_TRUE(manager_->AddZRPW(h));
    makeCurrent(h);
    for (auto p : {ESourcePage::Media, ESourcePage::Image, ESourcePage::Web, ESourcePage::Office, ESourcePage::Input,
                   ESourcePage::DockSoft, ESourcePage::DockApp})
        EXPECT_FALSE(form.PageButtons[static_cast<size_t>(p)]->isVisible()) << static_cast<int>(p);
    EXPECT_FALSE(media->isVisible());
}

// The folder is created first because a new host may have none yet. The function returns void
// since ASSERT_TRUE needs that, and a failed assertion leaves this helper but not the test that
// called it.
void writeLogo(const fs::path& file, int w, int h) {
    fs::create_directories(file.parent_path());
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
}

TEST_F(MainFormTest, EachHostShowsItsOwnLogo) {
    TMainForm& form = make();
    form.show();
    auto a = host(11, {0, 0, 1920, 1080});
    auto b = host(12, {0, 0, 1920, 1080});
    auto c = host(13, {0, 0, 1920, 1080});
    for (auto& h : {a, b, c}) ASSERT_TRUE(manager_->AddZRPW(h));
    // The pictures are written before their host becomes current, since that change is what makes
    // the form look for them. Each lies in the folder of its own host id, so the two files of the
    // same name do not collide.
    writeLogo(manager_->GetSystemPath(11) / "Lg.png", 1200, 300);
    writeLogo(manager_->GetSystemPath(12) / "Lg.png", 1600, 200);
    makeCurrent(a);
    // 1200 x 300 shrunk to a height of 60 gives a width of 240. The second picture, 1600 x 200,
    // would be 480 wide at that height, so its width is held at 300 and its height becomes 200 *
    // 300 / 1600 = 37.5, expected as 38.
    EXPECT_EQ(form.Logo_Image_tc->size(), QSize(240, 60));
    EXPECT_TRUE(form.Logo_Image_tc->isVisible());
    EXPECT_FALSE(fs::exists(manager_->GetSystemPath(11) / "Lg.png"));  // taken, then deleted
    EXPECT_EQ(form.Logo_Image_tc->y(), (form.FunctionBar_PlayFrame_Panel_tc->height() - 60) / 2);
    makeCurrent(b);
    EXPECT_EQ(form.Logo_Image_tc->size(), QSize(300, 38));
    // The file of this host is gone by now, so the logo can come back only from what was kept when
    // it was first read. A form that went to the disk again would show nothing here.
    makeCurrent(a);
    EXPECT_EQ(form.Logo_Image_tc->size(), QSize(240, 60));
    makeCurrent(c);  // no Lg.png: no logo
    EXPECT_EQ(form.Logo_Image_tc->width(), 0);
    EXPECT_FALSE(form.Logo_Image_tc->isVisible());
    makeCurrent(nullptr);
    EXPECT_EQ(form.Logo_Image_tc->width(), 0);
}

TEST_F(MainFormTest, AnEmptyLogoIsIgnored) {
    TMainForm& form = make();
    form.show();
    auto a = host(14, {0, 0, 1920, 1080});
    ASSERT_TRUE(manager_->AddZRPW(a));
    writeLogo(manager_->GetSystemPath(14) / "Lg.png", 1200, 300);
    makeCurrent(a);
    // An assertion and not an expectation: unless the good logo was really loaded, the check at
    // the end would say nothing about keeping it.
    ASSERT_EQ(form.Logo_Image_tc->width(), 240);
    // A broken file in its place leaves the host's logo as it was.
    std::ofstream(manager_->GetSystemPath(14) / "Lg.png") << "not a picture";
    // The stream above is a temporary and is closed at the end of its statement, so the broken
    // file is complete on disk before it is read. The load is called directly, without a change of
    // the current host.
    form.LoadLogoImage();
    EXPECT_EQ(form.Logo_Image_tc->size(), QSize(240, 60));
}

TEST_F(MainFormTest, CaptionsChineseUsesPicturesOtherLanguagesTexts) {
    TMainForm& form = make();
    form.show();
    // Button, name of the picture laid over it, and number of its text in the language library.
    // The same table serves both halves of the test: the picture name must be there in Chinese and
    // empty in English, the text the other way round.
    const std::array<std::tuple<TPNGButton*, const char*, int32_t>, 5> tabs = {
        std::tuple{form.CaseManager_Button_tc, "Bottom_CaseManager", 1884},
        std::tuple{form.ViewCycle_Button_tc, "Bottom_ViewCycle", 1629},
        std::tuple{form.ViewCtrl_Button_tc, "Bottom_ViewCtrl", 1885},
        std::tuple{form.PlayManager_Button_tc, "Bottom_PlayManager", 1882},
        std::tuple{form.DeviceManager_Button_tc, "Bottom_DeviceManager", 1883}};
    language_->SetCurrentLanguageID_u32p(TLanguageManager::GetChineseID_GB_u32p());
    form.ShowObjectCaption();
    for (const auto& [b, overlay, number] : tabs) {
        EXPECT_EQ(b->OverlyingResourceName_s16p(), QString::fromLatin1(overlay));
        EXPECT_TRUE(b->Caption_tp()->text().isEmpty());
        EXPECT_FALSE(b->Caption_tp()->isVisible());
    }
    // This button on the right shows its text in Chinese too; the switch between picture and text
    // applies to the tabs listed above.
    EXPECT_EQ(form.ViewerManager_Button_tc->text(), QString::fromStdU16String(language_->GetItemName(1769)));
    language_->SetCurrentLanguageID_u32p(TLanguageManager::GetEnglishID_u32p());
    form.ShowObjectCaption();
    for (const auto& [b, overlay, number] : tabs) {
        EXPECT_TRUE(b->OverlyingResourceName_s16p().isEmpty()) << overlay;
        const QString want = QString::fromStdU16String(language_->GetItemName(number));
        // Stops the test if the library has no text for this number. Without it an empty caption
        // would equal an empty text, and the comparison below would pass without proving anything.
        ASSERT_FALSE(want.isEmpty()) << number;
        EXPECT_EQ(b->Caption_tp()->text(), want);
        EXPECT_TRUE(b->Caption_tp()->isVisible());
        EXPECT_EQ(b->Caption_tp()->geometry(), b->rect());
        EXPECT_TRUE(b->Caption_tp()->font().bold());
    }
    EXPECT_EQ(form.PageButtons[0]->Caption_tp()->text(), QString::fromStdU16String(language_->GetItemName(515)));
    EXPECT_EQ(form.FullScreenSwitch_Button_tc->Caption_tp()->text(),
              QString::fromStdU16String(language_->GetItemName(1704)));
    // A text the library lacks gives an empty caption.
    EXPECT_TRUE(language_->GetItemName(1999999).empty());
}

TEST_F(MainFormTest, APictureOfAHostNoLongerCurrentIsNeverDrawn) {
    TMainForm& form = make();
    form.show();
    auto a = host(21, {0, 0, 1920, 1080});
    auto b = host(22, {0, 0, 1920, 1080});
    ASSERT_TRUE(manager_->AddZRPW(a));
    ASSERT_TRUE(manager_->AddZRPW(b));
    makeCurrent(a);
    QImage red(64, 36, QImage::Format_RGB888);
    red.fill(Qt::red);
    QImage green(64, 36, QImage::Format_RGB888);
    green.fill(Qt::green);
    // The hand-over has room for one picture. Offer returns true when it takes the picture and
    // false while another is waiting; delivering the posted events empties the place again,
    // whether or not the picture is drawn.
    ASSERT_TRUE(form.PictureHandOver().Offer(red, a));
    // While one waits the next is dropped.
    EXPECT_FALSE(form.PictureHandOver().Offer(green, a));
    deliver();
    EXPECT_EQ(form.PicturesShown(), 1u);
    EXPECT_EQ(form.Play_Image_tc->Picture().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_FALSE(form.PictureHandOver().Waiting());
    // The picture was written for a, but b is current when it arrives.
    ASSERT_TRUE(form.PictureHandOver().Offer(green, a));
    // The green picture is still queued when the current host changes, and makeCurrent then
    // delivers it with b already current. It must be discarded: the count stays at 1 and red stays
    // on the screen. The place must be freed all the same, or the next Offer would be refused and
    // the live picture would stand still.
    makeCurrent(b);
    deliver();
    EXPECT_EQ(form.PicturesShown(), 1u);
    EXPECT_EQ(form.Play_Image_tc->Picture().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_FALSE(form.PictureHandOver().Waiting());
    ASSERT_TRUE(form.PictureHandOver().Offer(green, b));
    deliver();
    EXPECT_EQ(form.Play_Image_tc->Picture().pixelColor(5, 5), QColor(Qt::green));
    // No current host at all: only the flag is cleared.
    ASSERT_TRUE(form.PictureHandOver().Offer(red, b));
    makeCurrent(nullptr);
    deliver();
    // The two are red for a and green for b. The green one offered for a and the last red one were
    // both dropped without being counted.
    EXPECT_EQ(form.PicturesShown(), 2u);
    EXPECT_FALSE(form.PictureHandOver().Waiting());
}

TEST_F(MainFormTest, WheelMovesTheZoomPositionClamped) {
    TMainForm& form = make();
    form.show();
    auto& zoom = *form.TrackCtrlBar_PlayFrameZoom_tc;
    zoom.SetMin_n32p(0);
    zoom.SetMax_n32p(100);
    zoom.SetPosition_n32p(50);
    // The position carries over from pair to pair, starting at 50. A full notch is 120, so 240
    // moves two steps, from 51 to 53. Less than a notch still moves one whole step in its
    // direction: 60 gives 51 and -30 goes from 53 to 52. Zero moves nothing.
    for (const auto& [delta, want] : {std::pair{60, 51}, std::pair{240, 53}, std::pair{-30, 52}, std::pair{0, 52}}) {
        form.PlayImageMouseWheel(delta);
        EXPECT_EQ(zoom.Position_n32p(), want) << delta;
    }
    // 200 notches would overshoot the range of 100 in either direction, so both ends are tried.
    // The zoom bar is hidden throughout, and its position must follow the wheel even so.
    form.PlayImageMouseWheel(120 * 200);
    EXPECT_EQ(zoom.Position_n32p(), 100);
    form.PlayImageMouseWheel(-120 * 200);
    EXPECT_EQ(zoom.Position_n32p(), 0);
    EXPECT_FALSE(zoom.isVisible());
    // A real wheel event on the picture goes the same way.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Play_Image_tc, &wheel);
    EXPECT_EQ(zoom.Position_n32p(), 2);
}

TEST_F(MainFormTest, FitFollowsTheCurrentHostsWall) {
    TMainForm& form = make();
    form.show();
    form.PlayFrame_Panel_tc->resize(604, 604);  // the background becomes 600 x 600
    ASSERT_EQ(form.PlayBG_Panel_tc->size(), QSize(600, 600));
    auto wide = host(31, {0, 0, 3840, 1920});
    ASSERT_TRUE(manager_->AddZRPW(wide));
    makeCurrent(wide);
    // The wall is twice as wide as high, so it fills the width of 600 and gets a height of 600 *
    // 1920 / 3840 = 300. The 300 left over are split above and below, which puts the top at 150.
    EXPECT_EQ(form.Play_Panel_tc->geometry(), QRect(0, 150, 600, 300));
    // The lowest zoom is the percentage at which the whole wall fits, in whole numbers: 60000 /
    // 3840 = 15.6, cut to 15. The wall's width is the divisor, which is why a wall of width 0 has
    // to be left out of this calculation.
    EXPECT_EQ(form.TrackCtrlBar_PlayFrameZoom_tc->Min_n32p(), 600 * 100 / 3840);
    EXPECT_EQ(form.TrackCtrlBar_PlayFrameZoom_tc->Max_n32p(), 100);
    // A wall of no width leaves picture and zoom bar alone.
    auto empty = host(32, {0, 0, 0, 1080});
    ASSERT_TRUE(manager_->AddZRPW(empty));
    makeCurrent(empty);
    EXPECT_EQ(form.Play_Panel_tc->geometry(), QRect(0, 150, 600, 300));
    EXPECT_EQ(form.TrackCtrlBar_PlayFrameZoom_tc->Min_n32p(), 600 * 100 / 3840);
}

// Press, a single move and release, in the target's own coordinates. One drag therefore adds
// exactly one to each of the mirror's three counters when it gets through.
void dragOn(QWidget& target, QPoint from, QPoint to) {
    testsupport::pressLeft(target, from);
    testsupport::moveHoldingLeft(target, to);
    testsupport::releaseLeft(target, to);
}

TEST_F(MainFormTest, BrowseModePansAndClampsControlModeGoesToTheMirror) {
    TMainForm& form = make();
    form.show();
    auto h = host(41, {0, 0, 1920, 1080});
    ASSERT_TRUE(manager_->AddZRPW(h));
    makeCurrent(h);
    // Control mode: press, move and release reach the mirror.
    dragOn(*form.Play_Image_tc, {10, 10}, {20, 20});
    EXPECT_EQ(mirror_.downs, 1);
    EXPECT_EQ(mirror_.moves, 1);
    EXPECT_EQ(mirror_.ups, 1);
    // Browse mode over a fitted picture (as large as its view along one axis).
    form.BrowserViewMode_RadioButton_tc->setChecked(true);
    EXPECT_TRUE(form.MoveAndSizeMode_b8m);
    EXPECT_TRUE(form.Mark_Panel_tc->isVisible());
    EXPECT_EQ(form.Mark_Panel_tc->cursor().shape(), Qt::SizeAllCursor);
    const QRect fitted = form.Play_Panel_tc->geometry();
    dragOn(*form.Mark_Panel_tc, {100, 100}, {300, 250});
    // With the picture no larger than its view there is nothing to pan to, so the drag must not
    // shift it. The mirror's count of moves also stays at 1: in browse mode the cover takes the
    // mouse and passes nothing on.
    EXPECT_EQ(form.Play_Panel_tc->geometry(), fitted);
    EXPECT_EQ(mirror_.moves, 1);
    // A picture larger than its view pans, clamped at the edges.
    const QSize view = form.PlayBG_Panel_tc->size();
    // The picture is now 200 larger than its view both ways, so its corner may lie between -200
    // and 0. The first drag goes by -40 and -30 and ends at -140, -130. The next goes by 300 and
    // would end at 160, 170, past the edge, so it stops at 0, 0.
    form.Play_Panel_tc->setGeometry(-100, -100, view.width() + 200, view.height() + 200);
    dragOn(*form.Mark_Panel_tc, {100, 100}, {60, 70});
    EXPECT_EQ(form.Play_Panel_tc->pos(), QPoint(-140, -130));
    dragOn(*form.Mark_Panel_tc, {100, 100}, {400, 400});
    EXPECT_EQ(form.Play_Panel_tc->pos(), QPoint(0, 0));
    form.CtrlViewMode_RadioButton_tc->setChecked(true);
    EXPECT_FALSE(form.Mark_Panel_tc->isVisible());
    EXPECT_FALSE(form.MoveAndSizeMode_b8m);
}

// One move comes without a button and one with the left button held, because hovering and dragging
// could take different ways through the form. With no current host neither may reach the mirror.
TEST_F(MainFormTest, WithoutACurrentHostAMoveReachesNothing) {
    TMainForm& form = make();
    form.show();
    testsupport::sendMouse(*form.Play_Image_tc, QEvent::MouseMove, {30, 30}, Qt::NoButton, Qt::NoButton);
    testsupport::sendMouse(*form.Play_Image_tc, QEvent::MouseMove, {40, 30}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(mirror_.moves, 0);
}

// Goes into full screen and back, asking twice for each state. The repeated request must change
// nothing: a second run would move panels that have already been moved and make the mirror place
// its viewers again.
TEST_F(MainFormTest, FullScreenTwiceDoesNothingTheSecondTime) {
    TMainForm& form = make();
    form.show();
    auto h = host(51, {0, 0, 1920, 1080});
    ASSERT_TRUE(manager_->AddZRPW(h));
    makeCurrent(h);
    form.PreviewFunctionButtonClick(*form.FullScreenSwitch_Button_tc);
    ASSERT_TRUE(form.FullScreen());
    EXPECT_EQ(form.PlayBG_Panel_tc->geometry(), form.rect());
    EXPECT_EQ(form.FunctionBar_PlayFrame_Panel_tc->geometry(), QRect(0, 1080 - 70, 1920, 70));
    EXPECT_TRUE(form.FunctionBar_PlayFrame_Panel_tc->AlphaBlend_b8p());
    EXPECT_EQ(form.FunctionBar_PlayFrame_Panel_tc->AlphaBlendValue_u8p(), 100);
    // The panel with the view modes changes its parent along with the state: it rides on the
    // function bar in full screen and returns to the right bar afterwards.
    EXPECT_EQ(form.FrameMoveMode_Panel_tc->parentWidget(), form.FunctionBar_PlayFrame_Panel_tc);
    EXPECT_EQ(form.FullScreenSwitch_Button_tc->Caption_tp()->text(),
              QString::fromStdU16String(language_->GetItemName(1865)));
    EXPECT_EQ(form.Play_Panel_tc->geometry(), form.rect());  // a 16:9 wall on a 16:9 monitor
    // Taken as a starting value because steps before this one may already have caused calls. What
    // counts is the difference: none for the repeated request, exactly one for the way back.
    const int reparents = mirror_.reparents;
    const QRect bar = form.FunctionBar_PlayFrame_Panel_tc->geometry();
    form.SwitchFullScreenPreview(true);
    EXPECT_EQ(mirror_.reparents, reparents);
    EXPECT_EQ(form.FunctionBar_PlayFrame_Panel_tc->geometry(), bar);
    // The bar's alpha follows the pointer's way in and out.
    form.FunctionBarEnter();
    EXPECT_EQ(form.FunctionBar_PlayFrame_Panel_tc->AlphaBlendValue_u8p(), 240);
    form.Mark_Panel_tcMouseEnter();
    EXPECT_EQ(form.FunctionBar_PlayFrame_Panel_tc->AlphaBlendValue_u8p(), 100);
    // Back into the frame.
    form.PreviewFunctionButtonClick(*form.FullScreenSwitch_Button_tc);
    EXPECT_FALSE(form.FullScreen());
    EXPECT_EQ(form.PlayBG_Panel_tc->geometry(), QRect(2, 2, 1232, 692));
    EXPECT_EQ(form.FunctionBar_PlayFrame_Panel_tc->geometry(), placeOf(form.Layout().FunctionBar));
    EXPECT_FALSE(form.FunctionBar_PlayFrame_Panel_tc->AlphaBlend_b8p());
    EXPECT_EQ(form.FrameMoveMode_Panel_tc->parentWidget(), form.RightFunctionBar_Panel_tc);
    EXPECT_EQ(mirror_.reparents, reparents + 1);
    form.SwitchFullScreenPreview(false);
    EXPECT_EQ(mirror_.reparents, reparents + 1);
    // In the frame the bar's alpha does not follow the pointer.
    form.FunctionBarEnter();
    // The value is still 100 from full screen, and entering the bar does not raise it to 240 as it
    // did there.
    EXPECT_EQ(form.FunctionBar_PlayFrame_Panel_tc->AlphaBlendValue_u8p(), 100);
}

// The state changes and the active viewer's sign is hidden, but without a host there is no wall to
// fit. The picture keeps its place, and the mirror is not asked to move its viewers.
TEST_F(MainFormTest, FullScreenWithoutALoggedInHostOnlyMovesThePanels) {
    TMainForm& form = make();
    form.show();
    const QRect picture = form.Play_Panel_tc->geometry();
    form.SwitchFullScreenPreview(true);
    EXPECT_TRUE(form.FullScreen());
    EXPECT_EQ(form.Play_Panel_tc->geometry(), picture);
    EXPECT_EQ(mirror_.reparents, 0);
    EXPECT_EQ(mirror_.hides, 1);
}

// No host is made current here, so these buttons go straight to the mirror without asking for one.
// It is up to the mirror to cope with a wall that has no host.
TEST_F(MainFormTest, FunctionBarButtonsDriveTheMirror) {
    TMainForm& form = make();
    form.show();
    form.PreviewFunctionButtonClick(*form.OpenAllSound_Button_tc);
    form.PreviewFunctionButtonClick(*form.CloseAllSound_Button_tc);
    form.PreviewFunctionButtonClick(*form.StopAllPreview_Button_tc);
    form.PreviewFunctionButtonClick(*form.StopPreview_Button_tc);
    EXPECT_EQ(mirror_.open, 1);
    EXPECT_EQ(mirror_.close, 1);
    EXPECT_EQ(mirror_.stopAll, 1);
    EXPECT_EQ(mirror_.stop, 1);
    form.SplitLines_CheckBox_tc->click();
    EXPECT_EQ(mirror_.splitLines, 1);
}

TEST_F(MainFormTest, RightBarOpensFormsOnlyWithAHostButTheSystemManager) {
    std::vector<std::string> opened;
    RMainFormHooks hooks;
    hooks.OpenMaterialDepotManager = [&](TMainForm&) { opened.push_back("depot"); };
    hooks.OpenSystemManager = [&](TMainForm&) { opened.push_back("system"); };
    hooks.OpenWindowSpliter = [&](TMainForm&) { opened.push_back("splitter"); };
    TMainForm& form = make(hooks);
    form.show();
    form.MaterialDepotManager_Button_tc->click();
    form.ViewerManager_Button_tc->click();
    form.SystemManager_Button_tc->click();
    // Three buttons were clicked and one hook ran. The other two need a current host and do
    // nothing without one; the clicks are not kept for later, as the list after the host is set
    // shows one entry for each new click.
    EXPECT_EQ(opened, (std::vector<std::string>{"system"}));
    auto h = host(61, {0, 0, 1920, 1080});
    ASSERT_TRUE(manager_->AddZRPW(h));
    makeCurrent(h);
    form.MaterialDepotManager_Button_tc->click();
    form.ViewerManager_Button_tc->click();
    EXPECT_EQ(opened, (std::vector<std::string>{"system", "depot", "splitter"}));
}

// The hooks also record whether the form already counts as shown. The first must run before
// Showed_b8m is set and the last after it; otherwise the words late or early enter the list and
// the comparison fails. Hiding and showing again adds no entry, so this work belongs to the first
// show alone.
TEST_F(MainFormTest, ShowRunsTheHooksOfTheOtherAreasInOrder) {
    std::vector<std::string> steps;
    RMainFormHooks hooks;
    hooks.OnOffBarShown = [&](TMainForm& f) { steps.push_back(f.Showed_b8m ? "late" : "onoff"); };
    hooks.FillHostList = [&](TMainForm&) { steps.push_back("hosts"); };
    hooks.BuildFunctionGroups = [&](TMainForm&) { steps.push_back("groups"); };
    hooks.LanguageCaptions = [&](TMainForm& f) { steps.push_back(f.Showed_b8m ? "captions" : "early"); };
    TMainForm& form = make(hooks);
    form.show();
    EXPECT_EQ(steps, (std::vector<std::string>{"onoff", "hosts", "groups", "captions"}));
    EXPECT_EQ(mirror_.refreshes, 1);
    form.hide();
    form.show();
    EXPECT_EQ(steps.size(), 4u);
}

// The message carries a bare pointer, so the form has to check that the widget is one of its own
// before freeing it. A widget under another window survives, and a null pointer is ignored.
// QPointer turns null by itself when its widget is deleted, which makes the result visible without
// touching freed memory.
TEST_F(MainFormTest, FreeObjectTakesOnlyItsOwnControls) {
    TMainForm& form = make();
    QPointer<QWidget> child = new QWidget(form.Multiconsole_Functions_Panel_tc);
    QWidget stranger;
    QPointer<QWidget> strangerChild = new QWidget(&stranger);
    platform::postMessage(&form, kMsgFreeObject, reinterpret_cast<intptr_t>(child.data()), 0);
    platform::postMessage(&form, kMsgFreeObject, reinterpret_cast<intptr_t>(strangerChild.data()), 0);
    platform::postMessage(&form, kMsgFreeObject, 0, 0);
    deliver();
    // Needed in addition to deliver: handling the message may only schedule the deletion, and Qt
    // carries out scheduled deletions outside an event loop only when they are asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(child.isNull());
    EXPECT_FALSE(strangerChild.isNull());
}

TEST_F(MainFormTest, GripsMoveTheFrameAndAReleaseSavesOnlyAChange) {
    int saves = 0;
    RMainFormHooks hooks;
    hooks.SaveFunctions = [&] { ++saves; };
    TMainForm& form = make(hooks);
    form.show();
    auto* button = new QWidget(form.Multiconsole_Functions_Panel_tc);
    form.Multiconsole_Functions_Panel_tc->resize(400, 200);
    button->setGeometry(100, 50, 80, 40);
    // Same place as the button's geometry, but written as edges: 100 + 80 = 180 and 50 + 40 = 90.
    // The form keeps a pointer to this record and writes the new edges into it on release, so it
    // must live as long as it is the target.
    common::TRect record{100, 50, 180, 90};
    form.SetSizeFrameTarget({button, &record});
    // A press and release without a drag switches the sizing state on and off but saves nothing,
    // since the rectangle is still what it was.
    form.SizeFrameGripDown();
    EXPECT_TRUE(form.Sizing_b8m);
    form.SizeFrameGripUp();
    EXPECT_FALSE(form.Sizing_b8m);
    EXPECT_EQ(saves, 0);
    form.SizeFrameGripDown();
    // 100 + 500 would put the left edge at 600, beyond the right edge at 180. It stops at 148,
    // which leaves a width of 32. The right edge is then pulled by 1000 and stops at 400, the
    // width of the parent panel.
    form.SizeFrameGripDrag(EGrip::Left, 500, 0);
    EXPECT_EQ(form.SizeFrameRect(), (common::TRect{148, 50, 180, 90}));
    form.SizeFrameGripDrag(EGrip::Right, 1000, 0);
    EXPECT_EQ(form.SizeFrameRect().Right, 400);
    form.SizeFrameGripUp();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(record, (common::TRect{148, 50, 400, 90}));
    EXPECT_EQ(button->geometry(), QRect(148, 50, 252, 40));
    // The grips themselves, dragged by the mouse: the left one past the right edge.
    auto& frame = *form.SizeFrame_FunctionButton_tc;
    EXPECT_TRUE(frame.Visible_b8p());
    // The accessor gives a const reference, while sending mouse events needs a widget that can
    // change; the grip itself is not a const object.
    auto& left = const_cast<panel::TPanel&>(frame.grip(viewers::TSizeRectangleFrame::Left));
    testsupport::pressLeft(left, {2, 2});
    EXPECT_TRUE(form.Sizing_b8m);
    // The pointer goes 600 to the right, from 2 to 602, so the left edge would move from 148 to
    // 748. The smallest width of 32 holds it at 400 - 32 = 368.
    testsupport::moveHoldingLeft(left, {602, 2});
    EXPECT_EQ(form.SizeFrameRect(), (common::TRect{368, 50, 400, 90}));
    const QPoint origin = form.Multiconsole_Functions_Panel_tc->mapTo(&form, QPoint(0, 0));
    // The rectangle counts from the functions panel, but the frame is placed in the form's
    // coordinates. The panel's own offset in the form therefore has to be added.
    EXPECT_EQ(frame.Left_n32p(), 368 + origin.x());
    testsupport::releaseLeft(left, {602, 2});
    EXPECT_FALSE(form.Sizing_b8m);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(record, (common::TRect{368, 50, 400, 90}));
    // Without a button the grips that need the parent do nothing.
    form.SetSizeFrameTarget({});
    const common::TRect before = form.SizeFrameRect();
    form.SizeFrameGripDrag(EGrip::Right, 10, 0);
    EXPECT_EQ(form.SizeFrameRect(), before);
    form.SizeFrameGripUp();
    // With the target cleared, a release has nothing to write to, so the count stays at 2 and the
    // frame disappears.
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(frame.Visible_b8p());
}

}  // namespace

namespace {

TEST_F(MainFormTest, CornerImagesShowTheirPicturesAndCloseTheWindow) {
    TMainForm& form = make();
    form.show();
    auto& close = *form.FormClose_Image_tc;
    // The distances are measured from the right edge of the form to the right edge of the picture,
    // 50 for closing and 119 for minimizing, so they hold whatever size the pictures have.
    EXPECT_EQ(close.pos(), QPoint(1920 - close.width() - 50, 19));
    EXPECT_EQ(form.FormMinimize_Image_tc->pos(), QPoint(1920 - form.FormMinimize_Image_tc->width() - 119, 19));
    const QImage normal = close.Picture();
    testsupport::pressLeft(close, {4, 4});
    EXPECT_NE(close.Picture(), normal);  // pressed
    testsupport::releaseLeft(close, {4, 4});
    EXPECT_EQ(close.Picture(), normal);
    // Closing happens on release, not on press. The form object lives on, as the fixture owns it;
    // it has merely stopped being visible.
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainFormTest, PageButtonsShowHoverOnlyWhileNotSelected) {
    TMainForm& form = make();
    form.show();
    auto* image = form.PageButtons[static_cast<size_t>(ESourcePage::Image)];
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(image, &enter);
    EXPECT_EQ(image->ResourceName_s16p(), QStringLiteral("LeftFunc_2"));
    QApplication::sendEvent(image, &leave);
    EXPECT_EQ(image->ResourceName_s16p(), QStringLiteral("LeftFunc_1"));
    auto* media = form.PageButtons[static_cast<size_t>(ESourcePage::Media)];
    // Media is the page selected after the first show, and the rest of the test depends on it.
    // Entering and leaving must not drop the button back to LeftFunc_1, as happened with the
    // unselected one above.
    ASSERT_TRUE(media->Selected_b8m);
    QApplication::sendEvent(media, &enter);
    QApplication::sendEvent(media, &leave);
    EXPECT_EQ(media->ResourceName_s16p(), QStringLiteral("LeftFunc_3"));
}

}  // namespace

#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/window/wall_mirror_face.h"
#include "host/viewers/face/viewer_info.h"

namespace {

// Cuts the wall into four parts, counted row by row. The remainder of i by 2 gives the column and
// the whole-number quotient the row: 1 is the top right part, and 3 starts at 0.5, 0.5 and ends at
// 1, 1. Bounds are fractions of the wall, so they do not depend on its resolution. i must be from
// 0 to 3, or the part lies outside.
viewers::ViewerInfoEntry quarter(uint64_t id, int i) {
    viewers::RWindowViwerInfo r;
    r.ID_u64 = id;
    r.Index_n32 = i;
    const double l = (i % 2) * 0.5, t = (i / 2) * 0.5;
    r.FRect_Bounds_r = {l, t, l + 0.5, t + 0.5};
    r.FRect_Split_r = r.FRect_Bounds_r;
    return {r, u""};
}

// The real mirror behind the seam: its viewers lie on the picture's panel and
// follow it into the full-window preview and back.
TEST_F(MainFormTest, TheMirrorsViewersFollowThePictureIntoFullScreen) {
    TMainForm& form = make();
    TQDMX_MessageManager links(*manager_, TQDMX_MessageManager::Settings{false});
    TMirrorLink link(*manager_, links);
    TWindowViewerFace face(link, mirrorSurroundings(form));
    face.SetParent(form.MirrorParent());
    TWallMirrorOfFace mirror(face);
    // Replaces the recording mirror of the fixture before the first show, so the form talks to the
    // real one from then on. The objects above build on each other and are locals, destroyed in
    // reverse order when the test ends.
    form.SetWallMirror(&mirror);
    form.show();
    auto h = host(71, {0, 0, 3840, 2160});
    ASSERT_TRUE(manager_->AddZRPW(h));
    makeCurrent(h);
    std::vector<viewers::ViewerInfoEntry> wall;
    for (int i = 0; i < 4; ++i) wall.push_back(quarter(31 + static_cast<uint64_t>(i), i));
    face.CreateViewers(wall);
    face.Show();
    // The ids run from 31 to 34, so this is the viewer with index 3, the bottom right quarter. Its
    // position and its size both depend on the panel's size, so it shows a wrong scale more
    // clearly than the top left one would. The same pointer is used after both switches, so the
    // viewers must be moved and not created anew.
    TWindowViewer* last = face.ViewerByID(34);
    ASSERT_TRUE(last);
    // Works from the panel's size at the moment of the call, so the same function serves in the
    // frame and in full screen. With an odd size the second half gets the extra pixel: 1231 splits
    // into 615 and 616.
    const auto quarterOf = [&] {
        const QSize panel = form.Play_Panel_tc->size();
        return QRect(panel.width() / 2, panel.height() / 2, panel.width() - panel.width() / 2,
                     panel.height() - panel.height() / 2);
    };
    // Fractions of the wall are turned into whole pixels, and the rounding may differ from the
    // halves computed here, so each edge may be off by up to 2.
    const auto near = [](QRect a, QRect b) {
        return std::abs(a.left() - b.left()) <= 2 && std::abs(a.top() - b.top()) <= 2 &&
               std::abs(a.right() - b.right()) <= 2 && std::abs(a.bottom() - b.bottom()) <= 2;
    };
    EXPECT_EQ(last->parentWidget(), form.Play_Panel_tc);
    EXPECT_TRUE(near(last->geometry(), quarterOf())) << last->geometry().x() << "," << last->geometry().width();
    form.PreviewFunctionButtonClick(*form.FullScreenSwitch_Button_tc);
    ASSERT_TRUE(form.FullScreen());
    EXPECT_EQ(form.Play_Panel_tc->size(), QSize(1920, 1080));
    EXPECT_TRUE(near(last->geometry(), quarterOf())) << last->geometry().x() << "," << last->geometry().width();
    form.PreviewFunctionButtonClick(*form.FullScreenSwitch_Button_tc);
    EXPECT_TRUE(near(last->geometry(), quarterOf())) << last->geometry().x() << "," << last->geometry().width();
    // The mirror is a local and goes at the end of this function, while the form lives on until
    // TearDown. Without this line the form would keep a pointer to a destroyed object.
    form.SetWallMirror(nullptr);
}

}  // namespace

namespace {

// With the real mirror the picture's press and move reach it, and with no
// current host it does nothing with them; the browse cover still pans.
TEST_F(MainFormTest, TheMirrorTakesThePictureAndTheCoverStillPans) {
    TMainForm& form = make();
    TQDMX_MessageManager links(*manager_, TQDMX_MessageManager::Settings{false});
    TMirrorLink link(*manager_, links);
    TWindowViewerFace face(link, mirrorSurroundings(form));
    face.SetParent(form.MirrorParent());
    TWallMirrorOfFace mirror(face);
    form.SetWallMirror(&mirror);
    form.show();
    dragOn(*form.Play_Image_tc, {10, 10}, {40, 40});  // no host: nothing happens, nothing breaks
    auto h = host(72, {0, 0, 1920, 1080});
    ASSERT_TRUE(manager_->AddZRPW(h));
    makeCurrent(h);
    form.BrowserViewMode_RadioButton_tc->setChecked(true);
    const QSize view = form.PlayBG_Panel_tc->size();
    // The same starting place and drag as with the recording mirror, so the result must be the
    // same: -100 - 40 = -140 and -100 - 30 = -130. The real mirror must neither catch the drag nor
    // put the picture back.
    form.Play_Panel_tc->setGeometry(-100, -100, view.width() + 200, view.height() + 200);
    dragOn(*form.Mark_Panel_tc, {100, 100}, {60, 70});
    EXPECT_EQ(form.Play_Panel_tc->pos(), QPoint(-140, -130));
    // Detaches the local mirror before it is destroyed, as the form outlives it.
    form.SetWallMirror(nullptr);
}

}  // namespace
