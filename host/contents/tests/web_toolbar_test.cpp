// The web viewer's toolbar: when it hides itself, how far a press must move
// before it drags, and what its buttons send.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "host/contents/tests/web_viewer_rig.h"
#include "host/contents/web_toolbar.h"
#include "testsupport/row_name.h"

namespace webtest {
namespace {

using contents::AutoHideFacts;

struct HideRow {
    const char* name;
    AutoHideFacts facts;
    int ticksToHide;  // 0: never within 30
};
class AutoHide : public ::testing::TestWithParam<HideRow> {};

TEST_P(AutoHide, HidesAfterItsTicks) {
    int32_t count = 0;
    int hiddenAt = 0;
    for (int tick = 1; tick <= 30 && !hiddenAt; ++tick) {
        const auto step = contents::autoHideStep(count, GetParam().facts);
        count = step.count;
        if (step.hide) hiddenAt = tick;
    }
    EXPECT_EQ(hiddenAt, GetParam().ticksToHide);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AutoHide,
    ::testing::Values(HideRow{"PointerOutside", {}, 3}, HideRow{"Typing", {.editFocused = true}, 11},
                      HideRow{"PageBarShown", {.pageBarVisible = true}, 0},
                      HideRow{"PointerInside", {.pointerInside = true}, 0},
                      HideRow{"AddressEmpty", {.addressEmpty = true}, 0}, HideRow{"Faded", {.faded = true}, 0}),
    testsupport::RowName());

struct DragRow {
    const char* name;
    int dy;
    int expectedTop;  // viewer 1080 high, toolbar 76
};
class ToolbarDrag : public ::testing::TestWithParam<DragRow> {};

TEST_P(ToolbarDrag, FollowsOnlyPastSixteenPixelsAndStaysInside) {
    WebRig rig;
    ASSERT_TRUE(isStarted(rig.viewer->Start_WebViewer(u"http://a/", 0, false, 30, false)));
    auto* p = rig.proxy();
    p->ShowToolbar();
    auto& bar = p->toolbar().bar();
    const QPointF press = bar.mapToGlobal(QPointF(200, 30));
    auto mouse = [&](QEvent::Type t, QPointF global, Qt::MouseButtons held) {
        QMouseEvent e(t, bar.mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &e);
    };
    mouse(QEvent::MouseButtonPress, press, Qt::LeftButton);
    mouse(QEvent::MouseMove, press + QPointF(3, GetParam().dy), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, press + QPointF(3, GetParam().dy), Qt::NoButton);
    EXPECT_EQ(bar.y(), GetParam().expectedTop);
    EXPECT_EQ(bar.x(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolbarDrag,
                         ::testing::Values(DragRow{"Fifteen", 15, 0}, DragRow{"Sixteen", 16, 16},
                                           DragRow{"Forty", 40, 40}, DragRow{"UpPastTheTop", -40, 0},
                                           DragRow{"PastTheBottom", 5000, 1080 - 76},
                                           DragRow{"ExtremeUp", -2000000000, 0}),
                         testsupport::RowName());

struct ToolbarRig : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(isStarted(rig.viewer->Start_WebViewer(u"http://a/", 0, false, 30, false)));
        p = rig.proxy();
        ASSERT_TRUE(rig.send(rig.player, readyMessage(kPanelWindow + 1, rig.viewer->ID_u64p())));
        ASSERT_TRUE(viewers::testing::waitDelivering([&] { return p->Browser_WindowHandle_u32p() != 0; }, 3s));
        pumpReceive(rig.player, 1, 2s);  // the page's 701
    }
    std::vector<Bytes> sent(size_t n = 1) { return pumpReceive(rig.player, n, 500ms); }
    void click(QWidget& w) {
        const QPointF at(5, 5);
        QMouseEvent down(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QMouseEvent up(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &down);
        QCoreApplication::sendEvent(&w, &up);
    }
    WebRig rig;
    contents::TWebViewer* p = nullptr;
};

TEST_F(ToolbarRig, ThreeTicksWithThePointerOutsideSlideItToAStrip) {
    p->ShowToolbar();
    auto& tb = p->toolbar();
    ASSERT_TRUE(tb.slidIn());
    ASSERT_TRUE(tb.timerRunning());
    tb.Tick();
    tb.Tick();
    EXPECT_TRUE(tb.slidIn());
    tb.Tick();
    EXPECT_FALSE(tb.slidIn());
    EXPECT_EQ(tb.bar().x() + tb.bar().width(), contents::kToolbarStrip);
    EXPECT_EQ(tb.bar().AlphaBlendValue_u8p(), 1);
    EXPECT_FALSE(tb.timerRunning());
}

TEST_F(ToolbarRig, NoTickHidesItWhileThePageBarShowsOrThePointerIsOnIt) {
    p->ShowToolbar();
    auto& tb = p->toolbar();
    click(tb.pageControlButton());
    ASSERT_TRUE(tb.pageBar().isVisible());
    for (int i = 0; i < 12; ++i) tb.Tick();
    EXPECT_TRUE(tb.slidIn());
    click(tb.pageControlButton());
    rig.pointer = tb.bar().mapToGlobal(QPoint(300, 20));
    for (int i = 0; i < 12; ++i) tb.Tick();
    EXPECT_TRUE(tb.slidIn());
}

TEST_F(ToolbarRig, LeavingEditModeByButtonOrConsoleSendsZero) {
    p->ShowToolbar();
    click(p->toolbar().editButton());
    auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(RMessageHead_Head::read(got[0])->SubType_e16, contents::kWebEditMode);
    EXPECT_EQ(got[0][3], 1);
    EXPECT_TRUE(p->Editing_b8p());
    EXPECT_FALSE(p->cover().shown());
    click(p->toolbar().editButton());
    got = sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][3], 0);
    EXPECT_TRUE(p->cover().shown());

    ASSERT_TRUE(rig.viewer->StartClientEdit());
    ASSERT_EQ(sent().at(0)[3], 1);
    ASSERT_TRUE(rig.viewer->StopClientEdit());
    got = sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(RMessageHead_Head::read(got[0])->SubType_e16, contents::kWebEditMode);
    EXPECT_EQ(got[0][3], 0);
}

TEST_F(ToolbarRig, UpdateIgnoresBlankAndEmptyAddresses) {
    auto& edit = p->toolbar().address();
    for (const char* text : {"", "about:blank"}) {
        edit.setText(QString::fromUtf8(text));
        emit edit.returnPressed();
        click(p->toolbar().updateButton());
        EXPECT_TRUE(sent().empty()) << text;
    }
    edit.setText(QStringLiteral("http://b/"));
    emit edit.returnPressed();
    const auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(RMessageHead_Head::read(got[0])->SubType_e16, contents::kWebShowUrl);
    EXPECT_EQ(got[0][3], 0);
    EXPECT_EQ(rig.starts().size(), 1u);
}

TEST_F(ToolbarRig, ArrowsActOnPressAndRelease) {
    p->ShowToolbar();
    click(p->toolbar().pageControlButton());
    const contents::TWebToolbar::Arrow arrows[] = {contents::TWebToolbar::Left, contents::TWebToolbar::Right,
                                                   contents::TWebToolbar::Up, contents::TWebToolbar::Down};
    uint16_t expected = contents::kWebScrollLeft;
    for (auto a : arrows) {
        click(p->toolbar().arrow(a));
        const auto got = sent(2);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(RMessageHead_Head::read(got[0])->SubType_e16, expected++);
        EXPECT_EQ(RMessageHead_Head::read(got[1])->SubType_e16, contents::kWebStopScroll);
    }
    click(p->toolbar().scrollBarButton());
    EXPECT_EQ(RMessageHead_Head::read(sent().at(0))->SubType_e16, contents::kWebHideScrollBars);
    click(p->toolbar().pageControlButton());
    click(p->toolbar().scrollBarButton());
    EXPECT_EQ(RMessageHead_Head::read(sent().at(0))->SubType_e16, contents::kWebShowScrollBars);
    click(p->toolbar().lockButton());
    EXPECT_EQ(RMessageHead_Head::read(sent().at(0))->SubType_e16, contents::kWebLockPage);
}

TEST_F(ToolbarRig, AResizeSends704) {
    rig.viewer->SetBoundsRect({0, 0, 900, 500});
    viewers::testing::waitDelivering([] { return false; }, 100ms);
    const auto got = sent();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(RMessageHead_Head::read(got.back())->SubType_e16, contents::kWebRelayout);
    EXPECT_EQ(p->width(), rig.viewer->width());
}

}  // namespace
}  // namespace webtest
