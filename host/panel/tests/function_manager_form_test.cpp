/*
 * Tests the function manager panel in three layers: the plain functions for bar layout and edge
 * limits, the form driven directly through its methods and mouse input, and the form driven by
 * posted messages. Host and the other fakes stand behind the form's callbacks and record what it
 * asks of them, so they are declared before the form and outlive it. Message tests post first and
 * then run the event loop until the effect shows; where a message has no visible effect, a zero
 * timer set afterwards marks the end of the round.
 */
#include "host/panel/pages/function_manager_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <climits>
#include <stdexcept>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include "common/config/language_manager.h"
#include "common/config/lgg_format.h"
#include "common/base/window_messages.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/pages/function_manager_geometry.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"
#include "host/panel/lists/preview_case_list_view.h"
#include "host/panel/pages/cases_page.h"
#include "host/panel/tiles/video_device_list_view.h"
#include "platform/text.h"
#include "testsupport/language_tree.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {

using panel::EPanelBar;
using panel::TFunctionManagerForm;

struct LayoutCase {
    uint8_t appKind;
    uint8_t dktKind;
    size_t bars;
};

class PanelLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PanelLayout, ShowsTheBarsOfItsCode) {
    const auto [app, dkt, count] = GetParam();
    const auto bars = panel::panelBarsOfLayout(panel::panelLayoutCode(app, dkt));
    // A uint8_t would stream as a character, so both kinds are cast to int for the message.
    EXPECT_EQ(bars.size(), count) << "kind " << int(app) << " desktop " << int(dkt);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.front(), EPanelBar::SystemManager);
    EXPECT_EQ(bars.back(), EPanelBar::ScrollTitle);
}

// The count depends on both numbers, not on the kind alone: kind 1 gives 13 bars with desktop kind
// 0 but 9 with 4, and kind 10 gives 10 with 0 or 2 but 9 with 1.
INSTANTIATE_TEST_SUITE_P(Kinds, PanelLayout,
                         ::testing::Values(LayoutCase{1, 0, 13}, LayoutCase{1, 4, 9}, LayoutCase{11, 4, 9},
                                           LayoutCase{3, 3, 11}, LayoutCase{5, 3, 11}, LayoutCase{15, 3, 11},
                                           LayoutCase{2, 3, 10}, LayoutCase{0, 3, 9}, LayoutCase{10, 0, 10},
                                           LayoutCase{10, 2, 10}, LayoutCase{10, 1, 9}, LayoutCase{12, 1, 10},
                                           LayoutCase{7, 1, 13}, LayoutCase{6, 0, 13}, LayoutCase{16, 1, 13},
                                           LayoutCase{254, 1, 13}, LayoutCase{255, 1, 13}));

TEST(PanelLayout, GroupsStartTenPixelsBelowTheBarAbove) {
    const auto bars = panel::panelBarsOfLayout(0);
    const auto tops = panel::panelBarTops(bars);
    ASSERT_EQ(tops.size(), 9u);
    // Neighbours in a group are 2 pixels apart and a new group starts 10 below the bar above, so
    // the offsets run 0, 2, 12, 14, 16, 18, 28, 30, 40 on top of the first bar's 1.
    const int32_t step = panel::kBarHeight;
    // System, viewers | media, images, web, office | cycle, cases | titles
    const std::vector<int32_t> want{1,
                                    1 + step + 2,
                                    1 + 2 * step + 12,
                                    1 + 3 * step + 14,
                                    1 + 4 * step + 16,
                                    1 + 5 * step + 18,
                                    1 + 6 * step + 28,
                                    1 + 7 * step + 30,
                                    1 + 8 * step + 40};
    EXPECT_EQ(tops, want);
}

TEST(PanelGeometry, EdgeClamp) {
    // The value is held between low and high - size, and the upper limit wins: 1000 - 1200 = -200
    // is the answer even though low is 100. The INT_MAX and INT_MIN rows check that the comparison
    // does not overflow, as value + size would.
    struct Case {
        int32_t value, low, high, size, want;
    };
    const Case cases[] = {
        {50, 0, 1000, 100, 50},          {-1, 0, 1000, 100, 0},     {900, 0, 1000, 100, 900},
        {901, 0, 1000, 100, 900},        {INT_MAX, 0, 1000, 100, 900}, {INT_MIN, 0, 1000, 100, 0},
        {0, 100, 1000, 1200, -200},  // wider than the room: right edge - width
        {500, -3840, 0, 100, -100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panel::clampPanelEdge(c.value, c.low, c.high, c.size), c.want) << c.value << " in " << c.low;
}

// A span is its top and its height, so {100, 800} has its bottom at 900. The top grip keeps that
// bottom while there is room: -150 stops at top 0 with height 900, and 75 gives 175 + 725 = 900.
TEST(PanelGeometry, Grips) {
    using panel::PanelSpan;
    // Top grip: bounds top 0, minimum 725.
    EXPECT_EQ(panel::dragTopGrip({100, 800}, -50, 0, 725), (PanelSpan{50, 850}));
    EXPECT_EQ(panel::dragTopGrip({100, 800}, -150, 0, 725), (PanelSpan{0, 900}));  // stops at the top
    EXPECT_EQ(panel::dragTopGrip({100, 800}, 75, 0, 725), (PanelSpan{175, 725}));
    // One pixel more would leave a height of 724, so the old top comes back and the height is set
    // to 725; the bottom then moves from 900 to 825.
    EXPECT_EQ(panel::dragTopGrip({100, 800}, 76, 0, 725), (PanelSpan{100, 725}));  // below minimum: top stays
    EXPECT_EQ(panel::dragTopGrip({100, 800}, INT_MIN / 2, 0, 725), (PanelSpan{0, 900}));
    // Bottom grip: bounds bottom 1000.
    EXPECT_EQ(panel::dragBottomGrip({100, 800}, 100, 1000, 725), (PanelSpan{100, 900}));
    EXPECT_EQ(panel::dragBottomGrip({100, 800}, 101, 1000, 725), (PanelSpan{100, 900}));
    EXPECT_EQ(panel::dragBottomGrip({100, 800}, -1000, 1000, 725), (PanelSpan{100, 725}));
    EXPECT_EQ(panel::panelMinimumHeight(100, 94), 725);
    EXPECT_EQ(panel::panelMinimumHeight(700, 94), 807);
}

TEST(PanelGeometry, KeptInside) {
    const common::TRect bounds{0, 0, 1920, 1080};
    // A rectangle that fits is shifted, not cut: here by 10 both ways. Next, the right edge is 580
    // and the bottom 220 too far, so 1500 becomes 920 and 500 becomes 280. One larger than the
    // bounds becomes the bounds.
    EXPECT_EQ(panel::keepPanelInside({-10, -10, 990, 790}, bounds), (common::TRect{0, 0, 1000, 800}));
    EXPECT_EQ(panel::keepPanelInside({1500, 500, 2500, 1300}, bounds), (common::TRect{920, 280, 1920, 1080}));
    EXPECT_EQ(panel::keepPanelInside({0, 0, 3000, 2000}, bounds), bounds);
    // Each axis is judged alone and has to pass 8: a step of 8 on both is no move although it
    // covers more than 11 pixels diagonally, while 9 on one axis is.
    EXPECT_FALSE(panel::panelDragMoved({0, 0}, {8, -8}));
    EXPECT_TRUE(panel::panelDragMoved({0, 0}, {0, 9}));
    EXPECT_TRUE(panel::panelDragMoved({0, 0}, {-9, 0}));
}

// Bounds the panel must stay within, and what the system buttons did.
struct Host {
    common::TRect bounds{100, 50, 100 + 2000, 50 + 1000};
    int stepsBack = 0;
    int stepsForward = 0;
    bool answer = false;
    int asked = 0;
    int ended = 0;
    int minimised = 0;
    std::vector<uint32_t> switched;

    // The callbacks hold this and read the members when called, so a test can change bounds or
    // answer under a living form, and the Host has to outlive it.
    TFunctionManagerForm::Links links(uint8_t app = 1, uint8_t dkt = 0) {
        TFunctionManagerForm::Links l;
        l.appKind = app;
        l.dktKind = dkt;
        l.maxBounds = [this] { return bounds; };
        l.stepBack = [this] { ++stepsBack; };
        l.stepForward = [this] { ++stepsForward; };
        l.confirm = [this](int32_t text, int32_t caption, QPoint) {
            EXPECT_EQ(text, 1753);
            EXPECT_EQ(caption, 119);
            ++asked;
            return answer;
        };
        l.endHost = [this] { ++ended; };
        l.minimise = [this] { ++minimised; };
        l.languageSwitched = [this](uint32_t id) { switched.push_back(id); };
        return l;
    }
};

TEST(FunctionManagerForm, BarsOfTheKindInOrderAndPagesSwitch) {
    testsupport::widgetApp();
    Host host;
    TFunctionManagerForm form(host.links(1, 4));
    EXPECT_TRUE(form.isHidden());
    ASSERT_EQ(form.CtrlBars().size(), 9u);
    // bar() still returns an object for a bar outside the layout, so it can be asked whether it
    // shows.
    EXPECT_FALSE(form.bar(EPanelBar::Desktops)->Visible());
    for (size_t i = 1; i < form.CtrlBars().size(); ++i)
        EXPECT_GT(form.CtrlBars()[i]->y(), form.CtrlBars()[i - 1]->y() + panel::kBarHeight);
    EXPECT_EQ(form.Bar_Current_Panel_tp(), form.bar(EPanelBar::ViewerManager));
    form.show();
    EXPECT_TRUE(form.page(EPanelBar::ViewerManager)->isVisible());
    testsupport::clickLeft(*form.bar(EPanelBar::ScrollTitle), {5, 5});
    EXPECT_EQ(form.Bar_Current_Panel_tp(), form.bar(EPanelBar::ScrollTitle));
    EXPECT_TRUE(form.page(EPanelBar::ScrollTitle)->isVisible());
    EXPECT_FALSE(form.page(EPanelBar::ViewerManager)->isVisible());
    form.ClickBar(EPanelBar::Desktops);  // not in this layout: nothing changes
    EXPECT_EQ(form.Bar_Current_Panel_tp(), form.bar(EPanelBar::ScrollTitle));
    EXPECT_EQ(form.width(), form.GroupWidth() + TFunctionManagerForm::kPageWidth + 4);
    EXPECT_GE(form.height(), 780);
}

TEST(FunctionManagerForm, DragStopsAtTheBackgroundEdge) {
    testsupport::widgetApp();
    Host host;
    TFunctionManagerForm form(host.links());
    form.show();
    form.SetLeft(300);
    form.SetTop(60);
    ASSERT_EQ(form.pos(), QPoint(300, 60));
    auto& handle = *form.Bar_FunctionGroup_Panel();
    testsupport::pressLeft(handle, {20, 20});
    testsupport::moveHoldingLeft(handle, {25, 28});  // 8 pixels: follows, not yet a move
    EXPECT_FALSE(form.FormMoving_b8p());
    EXPECT_EQ(form.pos(), QPoint(305, 68));
    // Both axes are now past the threshold of 8 (29 - 20 = 9 down), and the jump sideways is cut
    // at the left bound.
    testsupport::moveHoldingLeft(handle, {-500, 29});
    EXPECT_TRUE(form.FormMoving_b8p());
    EXPECT_EQ(form.x(), host.bounds.Left);
    testsupport::releaseLeft(handle, {-500, 29});
    EXPECT_FALSE(form.FormMoving_b8p());
    form.SetLeft(INT_MAX);
    EXPECT_EQ(form.x(), host.bounds.Right - form.width());
    // Bounds narrower than the panel: it sits at the right edge minus its width.
    host.bounds = {0, 0, 800, 1000};
    // The form learns of the new bounds only by asking maxBounds again, so a rectangle kept from
    // before would fail here.
    form.SetLeft(0);
    EXPECT_EQ(form.x(), 800 - form.width());
}

TEST(FunctionManagerForm, TopGripStopsAtTheBackgroundTopAndHeightAtTheMinimum) {
    testsupport::widgetApp();
    Host host;
    TFunctionManagerForm form(host.links());
    form.show();
    form.SetTop(80);
    const int32_t h = form.height();
    auto& grip = *form.VSize_Top_Grip();
    testsupport::pressLeft(grip, {10, 2});
    // The grip is pulled up 100 pixels, from 2 to -98, but only 80 - 50 = 30 remain above; the
    // height grows by those 30 and the bottom stays.
    testsupport::moveHoldingLeft(grip, {10, -98});
    EXPECT_EQ(form.y(), host.bounds.Top);
    EXPECT_EQ(form.height(), h + 30);
    testsupport::moveHoldingLeft(grip, {10, 2000});
    EXPECT_EQ(form.height(), std::max(725, form.MinimumHeight()));
    EXPECT_GE(form.MinimumHeight(), 725);
}

TEST(FunctionManagerForm, CollapseKeepsThePageInPlace) {
    testsupport::widgetApp();
    Host host;
    TFunctionManagerForm form(host.links());
    form.show();
    form.SetLeft(400);
    // Compared in screen coordinates, because the form itself changes width and its children's
    // local positions may change with it.
    const QPoint pageAt = form.FunctionPage_Panel()->mapToGlobal(QPoint(0, 0));
    form.ToggleFunctionGroup();
    EXPECT_FALSE(form.FunctionGroupVisible());
    EXPECT_EQ(form.width(), TFunctionManagerForm::kPageWidth);
    EXPECT_EQ(form.FunctionPage_Panel()->mapToGlobal(QPoint(0, 0)), pageAt);
    form.ToggleFunctionGroup();
    EXPECT_TRUE(form.FunctionGroupVisible());
    EXPECT_EQ(form.FunctionPage_Panel()->mapToGlobal(QPoint(0, 0)), pageAt);
}

TEST(FunctionManagerForm, SystemButtons) {
    testsupport::widgetApp();
    Host host;
    TFunctionManagerForm form(host.links());
    form.show();
    testsupport::clickLeft(*form.Sys_Stepback_Image(), {2, 2});
    testsupport::clickLeft(*form.Sys_Stepforward_Image(), {2, 2});
    testsupport::clickLeft(*form.Sys_Stepforward_Image(), {2, 2});
    EXPECT_EQ(host.stepsBack, 1);
    EXPECT_EQ(host.stepsForward, 2);

    host.answer = false;
    form.ExitSystem({10, 10});
    EXPECT_EQ(host.asked, 1);
    EXPECT_EQ(host.ended, 0);
    // A refused exit ends nothing but has hidden the panel all the same, so the test shows it
    // again before the next question.
    EXPECT_TRUE(form.isHidden());
    form.show();
    host.answer = true;
    form.ExitSystem({10, 10});
    EXPECT_EQ(host.ended, 1);

    form.show();
    testsupport::clickLeft(*form.Close_Image(), {2, 2});
    EXPECT_TRUE(form.isHidden());  // close hides, the panel lives on
    form.show();
    form.MinimiseSystem();
    EXPECT_TRUE(form.isHidden());
    EXPECT_EQ(host.minimised, 1);
}

TEST(FunctionManagerForm, TimerKeepsThePanelInsideTheBackground) {
    testsupport::widgetApp();
    Host host;
    TFunctionManagerForm form(host.links());
    form.show();
    // setGeometry is not held by the limits in SetLeft and SetTop, so the form starts outside.
    // KeepInsideBackground is then called directly, and no timer has to fire.
    form.setGeometry(-50, 5000, form.width(), form.height());
    form.KeepInsideBackground();
    EXPECT_EQ(form.x(), host.bounds.Left);
    EXPECT_EQ(form.y() + form.height(), host.bounds.Bottom);
}

using testsupport::LanguageTree;

uint32_t english() { return 1033; }

// Clock and weather proxies that only note commands.
struct TClockWeatherPageLinksForForm {
    std::vector<std::string> sent;
    panel::TClockWeatherPage::Links links() {
        panel::TClockWeatherPage::Links l;
        // One recipe serves both proxies, so a "position", "alpha" or "close" entry does not tell
        // which of them was addressed. The reading callbacks record nothing; an empty list
        // therefore means that no command was sent.
        auto feature = [this] {
            panel::TClockWeatherPage::Feature f;
            f.opened = [] { return false; };
            f.position = [] { return common::TPoint{0, 0}; };
            f.alpha = [] { return uint8_t{120}; };
            f.setPosition = [this](common::TPoint) { sent.push_back("position"); };
            f.setAlpha = [this](uint8_t) { sent.push_back("alpha"); };
            f.close = [this] { sent.push_back("close"); };
            return f;
        };
        l.clock = feature();
        l.weather = feature();
        l.openClock = [this] { sent.push_back("open clock"); };
        l.openWeather = [this](const std::u16string&) { sent.push_back("open weather"); };
        l.switchCity = [this](const std::u16string&) { sent.push_back("city"); };
        l.city = [] { return std::u16string(u"深圳"); };
        l.cities = {u"北京", u"深圳"};
        return l;
    }
};

TEST(FunctionManagerForm, LanguageSwitchRenewsCaptionsOnlyForAnotherLanguage) {
    testsupport::widgetApp();
    LanguageTree tree;
    TLanguageManager language(tree.path(), english);
    ASSERT_EQ(language.GetCurrentLanguageID_u32p(), 1033u);
    Host host;
    auto links = host.links();
    links.language = &language;
    TFunctionManagerForm form(std::move(links));
    // Captions read as language:text number, so the text itself shows which language it came from.
    EXPECT_EQ(form.PageTitle(), "1033:1769");
    EXPECT_EQ(form.Language_ComboBox()->count(), 2);
    EXPECT_FALSE(form.SwitchLanguage(1033));
    EXPECT_TRUE(host.switched.empty());
    EXPECT_TRUE(form.SwitchLanguage(1031));
    EXPECT_EQ(form.PageTitle(), "1031:1769");
    EXPECT_EQ(host.switched, std::vector<uint32_t>{1031});
}

TEST(FunctionManagerForm, ConsoleLanguageChangeRenewsCaptionsAndTheBox) {
    testsupport::widgetApp();
    LanguageTree tree;
    TLanguageManager language(tree.path(), english);
    Host host;
    auto links = host.links();
    links.language = &language;
    TFunctionManagerForm form(std::move(links));
    language.SetCurrentLanguageID_u32p(1031);  // as the console's command does
    // The message carries no language number, so the form has to read it from the manager, which
    // was changed without going through SwitchLanguage.
    ASSERT_TRUE(platform::postMessage(&form, kMsgLanguageChanged, 0, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (form.PageTitle() != "1031:1769" && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(form.PageTitle(), "1031:1769");
    EXPECT_EQ(form.Language_ComboBox()->currentData().toUInt(), 1031u);
    EXPECT_EQ(host.switched, std::vector<uint32_t>{1031});
}

}  // namespace

namespace {

// Messages posted from outside, delivered by the real event loop.
bool deliverUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // done is asked before any event is run, so a condition that already holds delivers nothing.
    // Each round is told to stop after 20 ms, so the deadline is looked at regularly; running past
    // it gives false, not a hang.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(FunctionManagerFormMessages, CopyStepIsAnsweredEvenPastTheList) {
    testsupport::widgetApp();
    Host host;
    auto links = host.links();
    std::vector<int32_t> rows;
    links.copyStep = [&rows](const panel::RFile_Enter_MaterialDepot_Info& info) {
        rows.push_back(info.ItemIndex_n32);
        throw std::runtime_error("row past the list");  // a failing step still answers
    };
    TFunctionManagerForm form(std::move(links));
    panel::RCopyStep step;
    step.info.ItemIndex_n32 = INT_MAX;
    step.info.Kind_n32 = 0;
    // Copied before step is moved into the payload; the thread waits on this handle after the step
    // is gone.
    auto reply = step.reply;
    std::atomic<bool> answered{false};
    // The wait needs a second thread: the answer comes from the form's handler, which runs only
    // while this thread runs the event loop, so waiting here would block its own answer.
    std::thread copier([&] {
        platform::postMessage(&form, kMsgCopyProgress, 0, 0, platform::makePayload(std::move(step)));
        answered = reply->waitFinished(panel::kCopyStepAnswerTimeout);
    });
    // EXPECT and not ASSERT, because leaving early would destroy a joinable std::thread, which
    // ends the process. answered takes the wait's own result, not just the fact that it returned.
    EXPECT_TRUE(deliverUntil([&] { return answered.load(); }));
    copier.join();
    EXPECT_EQ(rows, std::vector<int32_t>{INT_MAX});
}

TEST(FunctionManagerFormMessages, TeamIdIsFreedAndClockWeatherReachesItsPage) {
    testsupport::widgetApp();
    Host host;
    auto links = host.links();
    TClockWeatherPageLinksForForm fakes;
    links.clockWeather = fakes.links();
    TFunctionManagerForm form(std::move(links));
    ASSERT_NE(form.ClockWeather_Page(), nullptr);
    EXPECT_TRUE(platform::postMessage(&form, kMsgCycleTeamClicked, 0, 0, platform::makePayload<uint64_t>(0)));
    EXPECT_TRUE(platform::postMessage(&form, kMsgCycleTeamClicked, 0, 0, platform::makePayload<uint64_t>(7)));
    // Posted last, so once the box is checked the two earlier messages have been through as well.
    EXPECT_TRUE(platform::postMessage(&form, kMsgClockWeather, 1051, 0,
                                      platform::makePayload(std::u16string(u"深圳"))));
    auto* weather = form.ClockWeather_Page()->Weather_Use_CheckBox();
    EXPECT_TRUE(deliverUntil([&] { return weather->isChecked(); }));
    EXPECT_EQ(form.messages().unhandled(), 0u);
    // Showing the weather state in the box must not be taken for a user's click and sent back as a
    // command.
    EXPECT_TRUE(fakes.sent.empty());
}

}  // namespace

namespace {

panel::RCameraDeviceSource device(uint64_t id, bool online, std::vector<panel::RCameraChannelSource> channels) {
    panel::RCameraDeviceSource d;
    d.DeviceID_u64 = id;
    d.DeviceKind_e16 = 1;
    d.Online_b8 = online;
    // The id becomes a single character counted from '0', so ids given here have to stay from 0 to
    // 9; 10 would give a colon.
    d.Host_s16 = u"192.168.1." + std::u16string(1, static_cast<char16_t>(u'0' + id));
    d.ProtocolName_s16 = u"ONVIF";
    d.Channels = std::move(channels);
    return d;
}

TEST(FunctionManagerFormMessages, CameraListFollowsTheManagerOnceItIsPlugged) {
    testsupport::widgetApp();
    Host host;
    auto links = host.links();
    int asked = 0;
    // One tile is made per channel: 2 + 0 + 1 = 3, so the device without channels has none, and
    // offline devices still count.
    std::optional<std::vector<panel::RCameraDeviceSource>> devices = std::vector<panel::RCameraDeviceSource>{
        device(1, true, {{1, 1, u"gate"}, {2, 2, u"hall"}}), device(2, false, {}), device(3, false, {{7, 0, u"yard"}})};
    // Reads devices by reference when the form asks, so a change made in the test is seen with the
    // next delivered message.
    links.videoDevices = [&] {
        ++asked;
        return devices;
    };
    TFunctionManagerForm form(std::move(links));
    // Before the camera list exists: nothing, not even a look at the manager.
    ASSERT_TRUE(platform::postMessage(&form, kMsgDeviceStates, 0, 1));
    ASSERT_TRUE(platform::postMessage(&form, kMsgDeviceStates, 0, 0));
    bool delivered = false;
    // These messages change nothing that could be waited for, so a timer set after them shows that
    // their turn has passed.
    QTimer::singleShot(0, [&] { delivered = true; });
    ASSERT_TRUE(deliverUntil([&] { return delivered; }));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(form.messages().unhandled(), 0u);

    // The list is only made a child of the page; no call hands it to the form, so the form has to
    // find it there when a message arrives.
    auto* list = new panel::TVideoDeviceListView(form.page(panel::EPanelBar::VideoDevices));
    list->resize(324, 600);
    ASSERT_TRUE(platform::postMessage(&form, kMsgDeviceStates, 0, 1));
    ASSERT_TRUE(deliverUntil([&] { return list->ItemCount_n32p() == 3; }));
    EXPECT_EQ(list->Get_ViewItem(0)->Name_s16p(), "gate");
    EXPECT_EQ(list->Get_ViewItem(1)->Info_s16p(), "2 [ONVIF]\n192.168.1.1");
    EXPECT_EQ(list->Get_ViewItem(2)->Camera_r->DeviceID_u64, 3u);
    EXPECT_EQ(list->Get_ViewItem(0)->width(), 100);  // (324 - 24) / 3
    EXPECT_EQ(list->Get_ViewItem(0)->height(), 80);  // round(100 * 3.2 / 4)

    (*devices)[0].Online_b8 = false;
    // A last argument of 0 goes with changed states and the same set of tiles; 1 is sent where
    // channels come or go.
    ASSERT_TRUE(platform::postMessage(&form, kMsgDeviceStates, 0, 0));
    ASSERT_TRUE(deliverUntil([&] { return list->Get_ViewItem(0)->Camera_r->Online_b8 == 0; }));
    EXPECT_EQ(list->ItemCount_n32p(), 3);

    devices->pop_back();
    ASSERT_TRUE(platform::postMessage(&form, kMsgDeviceStates, 0, 1));
    ASSERT_TRUE(deliverUntil([&] { return list->ItemCount_n32p() == 2; }));
    EXPECT_EQ(list->Get_ViewItem(1)->Name_s16p(), "hall");

    devices = std::nullopt;  // the manager gone: the grid stays
    ASSERT_TRUE(platform::postMessage(&form, kMsgDeviceStates, 0, 1));
    devices = std::vector<panel::RCameraDeviceSource>{};
    ASSERT_TRUE(platform::postMessage(&form, kMsgDeviceStates, 0, 1));
    ASSERT_TRUE(deliverUntil([&] { return list->ItemCount_n32p() == 0; }));
}

TEST(FunctionManagerFormMessages, SplitLinesInputListAndViewerNoticesAreTaken) {
    testsupport::widgetApp();
    Host host;
    auto links = host.links();
    std::vector<bool> shown;
    int fills = 0;
    links.showSplitLines = [&](bool on) { shown.push_back(on); };
    links.fillInputList = [&] { ++fills; };
    TFunctionManagerForm form(std::move(links));
    // The first parameter counts as a flag: 5 becomes true, 0 false.
    ASSERT_TRUE(platform::postMessage(&form, kMsgShowSplitLines, 5, 0));
    ASSERT_TRUE(platform::postMessage(&form, kMsgShowSplitLines, 0, 0));
    ASSERT_TRUE(platform::postMessage(&form, kMsgFillInputList, 0, 0));
    ASSERT_TRUE(platform::postMessage(&form, kMsgStopTeamViewers, 0, 0, platform::makePayload<uint64_t>(9)));
    ASSERT_TRUE(platform::postMessage(&form, kMsgCurrentViewerChanged, 0, 0));
    // The fill is posted after both split line messages, so shown is complete once it has run.
    ASSERT_TRUE(deliverUntil([&] { return fills == 1; }));
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(form.messages().unhandled(), 0u);
}

// The cycler names the case it shows by its place in the list; the cases
// page in its slot selects that tile, and a place with no tile selects nothing.
TEST(FunctionManagerFormMessages, TheShownCaseIsSelectedOnTheCasesPage) {
    testsupport::widgetApp();
    Host host;
    TFunctionManagerForm form(host.links());
    ASSERT_TRUE(platform::postMessage(&form, kMsgCaseShown, 0, 1));  // no cases page yet
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    ASSERT_TRUE(deliverUntil([&] { return delivered; }));

    panel::TPreviewCaseListView::Links l;
    l.cases = [] {
        panel::TPreviewCaseListView::Cases cases;
        for (uint64_t id : {11u, 12u, 13u}) {
            auto c = std::make_shared<viewers::RPreviewCaseInfo>();
            c->Head_r.ID_u64 = id;
            c->CaseName_pc16 = u"case " + std::u16string(1, char16_t(u'0' + id % 10));
            cases.push_back(std::move(c));
        }
        return cases;
    };
    // Made without a parent and held by this pointer: the page below gets it through a reference,
    // whereas the page itself is given the form's slot as its parent.
    auto list = std::make_unique<panel::TPreviewCaseListView>(nullptr, std::move(l));
    list->Refresh();
    ASSERT_EQ(list->ItemCount_n32p(), 3);
    new panel::TCasesPage({}, *list, nullptr, form.page(EPanelBar::Cases));

    struct Case {
        int64_t lParam;
        int32_t selected;
    };
    // The place has to be checked at its full 64 bits. Cut to 32, INT32_MAX + 1 would become
    // negative, but INT64_MIN would become 0 and wrongly select the first tile.
    const Case cases[] = {
        {2, 2}, {0, 0},                                                                // a tile there
        {3, 1}, {-1, 1}, {INT32_MAX, 1}, {int64_t(INT32_MAX) + 1, 1}, {INT64_MIN, 1},  // none: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lParam);
        // Each case starts from tile 1, which neither of the valid places names, so a change and a
        // kept selection can be told apart.
        list->SetItemIndex_n32p(1);
        ASSERT_TRUE(platform::postMessage(&form, kMsgCaseShown, 0, c.lParam));
        delivered = false;
        QTimer::singleShot(0, [&] { delivered = true; });
        // Both conditions are needed. Where the selection is kept it is right from the start, and
        // without delivered the check would pass before the message was handled.
        ASSERT_TRUE(deliverUntil([&] { return delivered && list->ItemIndex_n32p() == c.selected; }));
    }
    EXPECT_EQ(form.messages().unhandled(), 0u);
    list.reset();  // the host's list goes before the panel that shows it
}

}  // namespace

namespace {

// The system page's and the clock and weather boxes' captions follow the
// language switch as the panel's own do.
TEST(FunctionManagerForm, LanguageSwitchRenewsTheSystemPagesCaptions) {
    testsupport::widgetApp();
    testsupport::LanguageTree tree;
    TLanguageManager language(tree.path(), english);
    Host host;
    auto links = host.links();
    links.language = &language;
    // Empty links are enough to have both pages built; their captions are what is tested, and no
    // callback is set.
    links.clockWeather = panel::TClockWeatherPage::Links{};
    links.system = panel::TSystemPage::Links{};
    TFunctionManagerForm form(std::move(links));
    ASSERT_NE(form.ClockWeather_Page(), nullptr);
    ASSERT_NE(form.System_Page(), nullptr);
    EXPECT_EQ(form.ClockWeather_Page()->Clocker_Use_CheckBox()->text(), "1033:1832");
    EXPECT_EQ(form.System_Page()->Limit_WorkArea_CheckBox()->text(), "1033:1816");
    ASSERT_TRUE(form.SwitchLanguage(1031));
    // Read straight after the call with no event loop between, so SwitchLanguage has to renew the
    // pages before it returns.
    EXPECT_EQ(form.ClockWeather_Page()->Clocker_Use_CheckBox()->text(), "1031:1832");
    EXPECT_EQ(form.ClockWeather_Page()->Weather_Use_CheckBox()->text(), "1031:1833");
    EXPECT_EQ(form.System_Page()->Limit_WorkArea_CheckBox()->text(), "1031:1816");
}

}  // namespace
