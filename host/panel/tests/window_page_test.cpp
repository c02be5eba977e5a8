// The viewer-manager page's buttons over recording links: what reaches the
// wall, in which order, and what the cycling refusal and the confirmations hold back.
#include "host/panel/pages/window_page.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/list_view.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/radio_button.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/pages/function_manager_form.h"
#include "platform/messages.h"
#include "testsupport/qt_app.h"
#include "testsupport/widget_app.h"

namespace {

using panel::TWindowPage;
using Bytes = std::vector<uint8_t>;

// Every call the page makes, in order, as one line each.
struct PageRig {
    std::vector<std::string> calls;
    std::vector<Bytes> sent;  // QFW and BXOG sends, in order
    bool cycling = false;
    std::optional<bool> answer;  // the confirmation's; nullopt: no box expected
    std::vector<QString> asked;
    bool hidden = false;
    bool current = true;
    bool overlay = true;
    bool qfwReady = true;
    TWindowPage::ESound sound = TWindowPage::ESound::Playing;
    std::optional<TWindowPage::ActiveViewerBounds> active = TWindowPage::ActiveViewerBounds{{10, 20, 410, 320}, false};
    common::RLocalBasicInfo info;
    int32_t backgroundColour = 0;
    std::vector<QString> templateNames{"1", "2", "3"};
    std::map<int64_t, TWindowPage::ESound> viewerSounds;  // the viewers on the wall
    std::optional<TWindowPage> page;

    explicit PageRig(uint8_t appKind = 1, QWidget* parent = nullptr) {
        testsupport::widgetApp();
        info.ViewerColor_n32 = 0x0000FF;
        info.WallColor_n32 = 0x000000;
        TWindowPage::Links l;
        l.appKind = appKind;
        l.text = [](int32_t item) { return QString::number(item); };
        l.caseCycling = [this] { return cycling; };
        l.refuseWhileCycling = [this](QPoint) { calls.push_back("refused"); };
        l.confirm = [this](const QString& text, int32_t caption, QPoint) {
            asked.push_back(text + "/" + QString::number(caption));
            EXPECT_TRUE(answer.has_value()) << "a box was not expected";
            return answer.value_or(false);
        };
        l.writeDownUndo = [this] { calls.push_back("undo"); };
        l.zOrder = [this](int16_t step) { calls.push_back("z " + std::to_string(step)); };
        l.splitLinesHidden = [this] { return hidden; };
        l.setSplitLinesHidden = [this](bool h) {
            hidden = h;
            calls.push_back(h ? "lines hidden" : "lines shown");
        };
        l.doSplitWindow = [this](bool desktop, int32_t rows, int32_t columns) {
            calls.push_back("split " + std::to_string(desktop) + " " + std::to_string(rows) + "x" +
                            std::to_string(columns));
        };
        l.templates = [this] { return templateNames; };
        l.showTemplate = [this](size_t i) { calls.push_back("template " + std::to_string(i)); };
        l.hasCurrentViewer = [this] { return current; };
        l.freeCurrentViewer = [this] { calls.push_back("free current"); };
        l.freeAllViewers = [this] { calls.push_back("free all"); };
        l.stopAllPreview = [this] { calls.push_back("stop all"); };
        l.closeAllSound = [this] { calls.push_back("all sound off"); };
        l.openAllSound = [this] { calls.push_back("all sound on"); };
        l.activeSound = [this] { return sound; };
        l.viewerSound = [this](int64_t viewer) {
            const auto it = viewerSounds.find(viewer);
            return it == viewerSounds.end() ? TWindowPage::ESound::NoMedia : it->second;
        };
        l.closeActiveSound = [this] { calls.push_back("sound off"); };
        l.openActiveSound = [this] { calls.push_back("sound on"); };
        l.activeViewer = [this] { return active; };
        l.moveActiveViewer = [this](const common::TRect& r) {
            calls.push_back("move " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
                            std::to_string(r.Right) + "," + std::to_string(r.Bottom));
        };
        l.basicInfo = [this] { return info; };
        l.saveBasicInfo = [this](const common::RLocalBasicInfo& i) {
            info = i;
            calls.push_back("saved");
            return true;
        };
        l.refreshViewerColor = [this] { calls.push_back("viewers repainted"); };
        l.setBackgroundColor = [this](int32_t c) {
            backgroundColour = c;
            calls.push_back("wall colour");
        };
        l.backgroundColor = [this] { return backgroundColour; };
        l.sendToQFW = [this](std::span<const uint8_t> m) {
            sent.emplace_back(m.begin(), m.end());
            return static_cast<int32_t>(m.size());
        };
        l.sendToBXOG = l.sendToQFW;
        l.postToPointer = [this](int64_t w, int64_t lp) {
            if (!overlay) return false;
            calls.push_back("pointer " + std::to_string(w) + " " + std::to_string(lp));
            return true;
        };
        l.releaseCursorClip = [this] { calls.push_back("clip released"); };
        l.subControllerReady = [this] { return qfwReady; };
        l.clipCursorToQFW = [this] { calls.push_back("clip to QFW"); };
        l.closePanel = [this] { calls.push_back("panel closed"); };
        page.emplace(std::move(l), parent);
        page->resize(756, 760);
    }
};

using Calls = std::vector<std::string>;

// Each handler the refusal covers, pressed while the cases cycle.
struct RefusedCase {
    const char* name;
    std::function<void(TWindowPage&)> press;
};

TEST(WindowPageCycling, SplitTemplateAndCloseOnlyShowTheRefusal) {
    const RefusedCase cases[] = {
        {"split button", [](TWindowPage& p) { p.SplitWindow_Button()->click(); }},
        {"grid", [](TWindowPage& p) { p.WindowSpliterClick(3, 4); }},
        {"template", [](TWindowPage& p) {
             p.ViewerSplitsTemplatesBox()->SetItemIndex(1);
             p.ViewerSplitsTemplatesBoxDblClick();
         }},
        {"template by command", [](TWindowPage& p) { p.PressSplitTemplate(1); }},
        {"close", [](TWindowPage& p) { p.CloseWindow_Button_tcClick(0); }},
        {"close by command", [](TWindowPage& p) { p.CloseWindow_Button_tcClick(-1); }},
        {"close all", [](TWindowPage& p) { p.CloseAllWindow_Button_tcClick(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        rig.cycling = true;
        c.press(*rig.page);
        EXPECT_EQ(rig.calls, Calls{"refused"});
        EXPECT_TRUE(rig.asked.empty());
        // The same press once the cycle ended acts.
        rig.cycling = false;
        rig.calls.clear();
        rig.answer = true;
        c.press(*rig.page);
        ASSERT_FALSE(rig.calls.empty());
        EXPECT_NE(rig.calls.front(), "refused");
    }
}

TEST(WindowPageCycling, OtherButtonsStillActWhileCasesCycle) {
    PageRig rig;
    rig.cycling = true;
    rig.page->CloseAllPreview_Button_tcClick();
    rig.page->SplitLine_Button_tcClick();
    rig.page->CurrentWindow_ZOrder(-2);
    EXPECT_EQ(rig.calls, (Calls{"undo", "stop all", "lines hidden", "z -2"}));
}

TEST(WindowPageClose, OneViewerIsAskedForThenRecordedThenFreed) {
    PageRig rig;
    rig.answer = false;
    rig.page->CloseWindow_Button_tcClick(0);
    EXPECT_TRUE(rig.calls.empty()) << "Cancel freed the viewer";
    ASSERT_EQ(rig.asked.size(), 1u);
    EXPECT_EQ(rig.asked[0], QString::fromUtf16(u"1752？/119"));

    rig.answer = true;
    rig.page->CloseWindow_Button_tcClick(0);
    EXPECT_EQ(rig.calls, (Calls{"undo", "free current"}));

    // A remote operator's press asks nothing; without a current viewer nothing happens.
    rig.calls.clear();
    rig.asked.clear();
    rig.answer.reset();
    rig.page->CloseWindow_Button_tcClick(-1);
    EXPECT_EQ(rig.calls, (Calls{"undo", "free current"}));
    rig.current = false;
    rig.calls.clear();
    rig.page->CloseWindow_Button_tcClick(-1);
    EXPECT_TRUE(rig.calls.empty());
}

TEST(WindowPageClose, AllViewersAreAskedForAndNotRecorded) {
    PageRig rig;
    rig.answer = false;
    rig.page->CloseAllWindow_Button_tcClick(0);
    EXPECT_TRUE(rig.calls.empty());
    rig.answer = true;
    rig.page->CloseAllWindow_Button_tcClick(0);
    EXPECT_EQ(rig.calls, Calls{"free all"});
    EXPECT_EQ(rig.asked.size(), 2u);
}

TEST(WindowPageSplit, NumbersAndGridSplitAndTheDesktopBoxFollowsTheKind) {
    struct Case {
        uint8_t appKind;
        bool keepsBox;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{12, true}, Case{3, false}}) {
        SCOPED_TRACE(int(c.appKind));
        PageRig rig(c.appKind);
        rig.page->SplitDesktop_CheckBox()->setChecked(true);
        rig.page->Split_Y_NumberBox()->SetValue(2);
        rig.page->Split_X_NumberBox()->SetValue(5);
        rig.page->SplitWindow_Button()->click();
        EXPECT_EQ(rig.page->SplitDesktop_CheckBox()->isChecked(), c.keepsBox);
        rig.page->WindowSpliterClick(7, 7);
        EXPECT_EQ(rig.calls, (Calls{"split 1 2x5", std::string("split ") + (c.keepsBox ? "1" : "0") + " 7x7"}));
    }
}

TEST(WindowPageSplit, MatrixChangeShowsOneLessThanTheCells) {
    PageRig rig;
    rig.page->WindowSpliterMatrixChange(4, 6);
    EXPECT_EQ(rig.page->Split_Y_NumberBox()->Value(), 3);
    EXPECT_EQ(rig.page->Split_X_NumberBox()->Value(), 5);
}

TEST(WindowPageSplit, GridCellsPickOneToSevenAndTheGapsNothing) {
    using Pick = panel::TWindowSpliter::Pick;
    const int step = panel::TWindowSpliter::kCellSize + panel::TWindowSpliter::kGap;
    const int g = panel::TWindowSpliter::kGap;
    struct Case {
        QPoint at;
        std::optional<Pick> pick;
    };
    const Case cases[] = {
        {{g, g}, Pick{1, 1}},
        {{g + step * 6 + panel::TWindowSpliter::kCellSize - 1, g}, Pick{1, 7}},
        {{g, g + step * 6}, Pick{7, 1}},
        {{g + step * 7, g}, std::nullopt},                                   // past the seventh column
        {{g + panel::TWindowSpliter::kCellSize, g}, std::nullopt},           // the gap after a cell
        {{g - 1, g}, std::nullopt},
        {{INT_MAX, INT_MAX}, std::nullopt},
        {{-1000000, 5}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        EXPECT_EQ(panel::TWindowSpliter::pickAt(c.at), c.pick);
    }
}

TEST(WindowPageTemplates, ACommandSelectsAndAppliesOnlyAnIndexInTheBox) {
    for (int32_t index : {-1, 0, 2, 3, INT_MAX}) {
        SCOPED_TRACE(index);
        PageRig rig;
        rig.page->PressSplitTemplate(index);
        const bool inBox = index >= 0 && index < 3;
        EXPECT_EQ(rig.calls, inBox ? Calls{"template " + std::to_string(index)} : Calls{});
    }
}

TEST(WindowPageTemplates, TheBoxTogglesWithItsHint) {
    PageRig rig;
    EXPECT_EQ(rig.page->SplitKind_Button()->text(), "1782");
    rig.page->SplitKind_Button_tcClick();
    EXPECT_FALSE(rig.page->ViewerSplitsTemplatesBox()->isHidden());
    EXPECT_FALSE(rig.page->OprationHint_Panel()->isHidden());
    EXPECT_EQ(rig.page->OprationHint_Panel()->geometry(), QRect(4, 760 - 12 - 80, 756 - 8, 80));
    EXPECT_EQ(rig.page->SplitKind_Button()->text(), "1781");
    rig.page->SplitKind_Button_tcClick();
    EXPECT_TRUE(rig.page->ViewerSplitsTemplatesBox()->isHidden());
    EXPECT_EQ(rig.page->SplitKind_Button()->text(), "1782");
}

TEST(WindowPageSplitLines, TheButtonTogglesAndNamesTheState) {
    PageRig rig;
    EXPECT_EQ(rig.page->SplitLine_Button()->text(), "1721");
    rig.page->SplitLine_Button()->click();
    EXPECT_EQ(rig.page->SplitLine_Button()->text(), "1720");
    rig.page->SplitLine_Button()->click();
    EXPECT_EQ(rig.calls, (Calls{"lines hidden", "lines shown"}));
}

TEST(WindowPageColour, AChangedColourIsSavedThenSentToTheSubControllerFirst) {
    PageRig rig;
    rig.page->SelectViewerColor(0x00FF00);
    EXPECT_EQ(rig.info.ViewerColor_n32, 0x00FF00);
    EXPECT_EQ(rig.calls, (Calls{"saved", "viewers repainted"}));
    ASSERT_EQ(rig.sent.size(), 2u);
    const Bytes toQFW = {0x57, 0x4B, 0x20, 1, 24, 0, 0, 0, 0, 2, 0x23, 0x02, 1, 0, 0x36, 0x75, 0x37, 0x75,
                         0, 0, 0x00, 0xFF, 0x00, 0x00};
    Bytes toBXOG = toQFW;
    toBXOG[16] = 0x3E;  // 30014
    EXPECT_EQ(rig.sent[0], toQFW);
    EXPECT_EQ(rig.sent[1], toBXOG);

    // The stored colour again: nothing saved, nothing sent.
    rig.calls.clear();
    rig.sent.clear();
    rig.page->SelectViewerColor(0x00FF00);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(rig.sent.empty());
}

TEST(WindowPageColour, TheWallColourCarriesWhatTheBackgroundTook) {
    PageRig rig;
    rig.page->SelectBackgroundColor(0x000000);  // the stored one
    EXPECT_TRUE(rig.sent.empty());
    // A colour the box does not list is added and taken; the extreme values travel whole.
    for (int32_t colour : {0x123456, INT_MAX, -1}) {
        SCOPED_TRACE(colour);
        rig.sent.clear();
        rig.page->SelectBackgroundColor(colour);
        EXPECT_EQ(rig.info.WallColor_n32, colour);
        ASSERT_EQ(rig.sent.size(), 2u);
        const auto head = RMessageHead_Head::read(rig.sent[0]);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->Head_r.Kind_u8, 0);
        EXPECT_EQ(head->SubType_e16, 547);
        EXPECT_EQ(head->Recevier_e16, 30007);
        EXPECT_EQ(head->Value_n32, colour);
        EXPECT_EQ(RMessageHead_Head::read(rig.sent[1])->Recevier_e16, 30014);
    }
}

TEST(WindowPageColour, ProgramSetBoxesSendNothing) {
    PageRig rig;
    EXPECT_EQ(rig.page->ViewerColor_ColorBox()->currentData().toInt(), 0x0000FF);
    rig.page->ViewerColor_ColorBox()->Tag = -1;
    rig.page->SelectViewerColor(0x00FF00);
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_EQ(rig.info.ViewerColor_n32, 0x0000FF);
}

TEST(WindowPageReset, SmallOrOrphanedTakesTheViewersBoundsElseTheTypedOnes) {
    using R = common::TRect;
    const R own{10, 20, 410, 320};
    struct Case {
        const char* name;
        int32_t x, y, w, h;
        bool parentMissing;
        R expected;
    };
    const Case cases[] = {
        {"both under 100", 500, 600, 99, 99, false, own},
        {"W alone under 100", 500, 600, 50, 300, false, R{500, 600, 550, 900}},
        {"H alone under 100", 500, 600, 300, 99, false, R{500, 600, 800, 699}},
        {"both at 100", 500, 600, 100, 100, false, R{500, 600, 600, 700}},
        {"both zero", 0, 0, 0, 0, false, own},
        {"parent gone", 500, 600, 300, 300, true, own},
        {"past INT_MAX", INT_MAX - 10, 0, 200, 200, false, own},
        {"largest that fits", INT_MAX - 200, -5, 200, 200, false, R{INT_MAX - 200, -5, INT_MAX, 195}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TWindowPage::resetRectangle(c.x, c.y, c.w, c.h, {own, c.parentMissing}), c.expected);
    }
}

TEST(WindowPageReset, ThePressRecordsMovesAndShowsWhatItTook) {
    PageRig rig;
    rig.page->X_SpinEdit()->SetValue(500);
    rig.page->Y_SpinEdit()->SetValue(600);
    rig.page->W_SpinEdit()->SetValue(40);
    rig.page->H_SpinEdit()->SetValue(40);
    rig.page->ResetWindow_Button_tcClick();
    EXPECT_EQ(rig.calls, (Calls{"undo", "move 10,20,410,320"}));
    EXPECT_EQ(rig.page->X_SpinEdit()->Value(), 10);
    EXPECT_EQ(rig.page->W_SpinEdit()->Value(), 400);
    EXPECT_EQ(rig.page->H_SpinEdit()->Value(), 300);

    rig.active.reset();
    rig.calls.clear();
    rig.page->ResetWindow_Button_tcClick();
    EXPECT_TRUE(rig.calls.empty()) << "moved without an active viewer";
}

TEST(WindowPageSound, TheButtonFollowsTheActiveViewer) {
    PageRig rig;
    rig.page->Sound_Button_tcClick();
    EXPECT_EQ(rig.page->Sound_Button()->text(), "1706");
    rig.sound = TWindowPage::ESound::Silent;
    rig.page->Sound_Button_tcClick();
    EXPECT_EQ(rig.page->Sound_Button()->text(), "1707");
    EXPECT_EQ(rig.calls, (Calls{"sound off", "sound on"}));
    rig.sound = TWindowPage::ESound::NoMedia;
    rig.page->Sound_Button_tcClick();
    EXPECT_EQ(rig.page->Sound_Button()->text(), "1706");
    EXPECT_FALSE(rig.page->Sound_Button()->isEnabled());
    // While disabled the all-sound buttons leave its caption alone.
    rig.page->OpenAllSound_Button_tcClick();
    EXPECT_EQ(rig.page->Sound_Button()->text(), "1706");
}

TEST(WindowPagePointer, ASizeIsSentAndSavedOnlyWhenTheOverlayIsThere) {
    PageRig rig;
    rig.overlay = false;
    rig.page->Cursor_RadioButton_tcClick(2);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_EQ(rig.info.Cursor_Size_u8, 0);
    rig.overlay = true;
    rig.page->Cursor_RadioButton_tcClick(2);
    EXPECT_EQ(rig.calls, (Calls{"pointer 2 -100", "saved"}));
    EXPECT_EQ(rig.info.Cursor_Size_u8, 2);
    rig.calls.clear();
    rig.page->Cursor_RadioButton_tcClick(3);  // no such size
    EXPECT_TRUE(rig.calls.empty());
}

TEST(WindowPageViewerMode, TheCheckedButtonIsSaved) {
    PageRig rig;
    rig.page->DragViewerMode_RadioButton()->click();
    EXPECT_EQ(rig.info.ViewerMode_u8, 1);
    rig.page->SwitchViewerMode_RadioButton()->click();
    EXPECT_EQ(rig.info.ViewerMode_u8, 0);
    EXPECT_EQ(rig.calls, (Calls{"saved", "saved"}));
}

TEST(WindowPageMouse, TheHandOverClosesThePanelOnlyWhenTheSubControllerTakesIt) {
    PageRig rig;
    rig.qfwReady = false;
    rig.page->OnlyQFWCtrl_Button_tcClick();
    EXPECT_EQ(rig.calls, Calls{"clip released"});
    rig.qfwReady = true;
    rig.calls.clear();
    rig.page->OnlyQFWCtrl_Button_tcClick();
    EXPECT_EQ(rig.calls, (Calls{"clip released", "clip to QFW", "panel closed"}));
}

// The panel's notices reach the page in its slot, on a running loop. Posted
// events are taken in order, so once a later one has been seen, an earlier
// one that should change nothing has been taken too.
using panel::EPanelBar;
using panel::TFunctionManagerForm;
using namespace std::chrono_literals;

void drain() {
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    ASSERT_TRUE(testsupport::waitDelivering([&] { return delivered; }, 5s));
}

TEST(PanelWindowPageMessages, TheCurrentWindowGroupFollowsTheActiveViewer) {
    testsupport::widgetApp();
    TFunctionManagerForm form(TFunctionManagerForm::Links{});
    // No page in the slot yet: taken, nothing to refresh.
    ASSERT_TRUE(platform::postMessage(&form, kMsgCurrentViewerChanged, 0, 0));
    drain();
    PageRig rig(1, form.page(EPanelBar::ViewerManager));
    TWindowPage& p = *rig.page;
    auto values = [&] {
        return std::vector<int32_t>{p.X_SpinEdit()->Value(), p.Y_SpinEdit()->Value(), p.W_SpinEdit()->Value(),
                                    p.H_SpinEdit()->Value()};
    };
    auto enabled = [&] {
        return std::vector<bool>{p.X_SpinEdit()->isEnabled(), p.Y_SpinEdit()->isEnabled(),
                                 p.W_SpinEdit()->isEnabled(), p.H_SpinEdit()->isEnabled(),
                                 p.CloseWindow_Button()->isEnabled(), p.ResetWindow_Button()->isEnabled()};
    };
    const std::vector<bool> allOn(6, true), allOff(6, false);
    struct Case {
        const char* name;
        std::optional<TWindowPage::ActiveViewerBounds> active;
        TWindowPage::ESound sound;
        std::vector<int32_t> shown;
        bool groupEnabled;
        bool soundEnabled;
        const char* soundCaption;
    };
    const Case cases[] = {
        {"media with sound", TWindowPage::ActiveViewerBounds{{10, 20, 410, 320}, false}, TWindowPage::ESound::Playing,
         {10, 20, 400, 300}, true, true, "1707"},
        {"silent media left of the wall", TWindowPage::ActiveViewerBounds{{-1920, -5, -1900, 95}, false},
         TWindowPage::ESound::Silent, {-1920, -5, 20, 100}, true, true, "1706"},
        {"a picture", TWindowPage::ActiveViewerBounds{{0, 0, 1, 1}, false}, TWindowPage::ESound::NoMedia,
         {0, 0, 1, 1}, true, false, "1706"},
        {"no active viewer", std::nullopt, TWindowPage::ESound::NoMedia, {0, 0, 0, 0}, false, false, "1706"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Marked first, so the wait sees this notice's own refresh.
        p.X_SpinEdit()->SetValue(12345);
        p.Sound_Button()->setText("-");
        rig.active = c.active;
        rig.sound = c.sound;
        ASSERT_TRUE(platform::postMessage(&form, kMsgCurrentViewerChanged, 0, 0));
        ASSERT_TRUE(testsupport::waitDelivering([&] { return p.Sound_Button()->text() != "-"; }, 5s));
        EXPECT_EQ(values(), c.shown);
        EXPECT_EQ(enabled(), c.groupEnabled ? allOn : allOff);
        EXPECT_EQ(p.Sound_Button()->isEnabled(), c.soundEnabled);
        EXPECT_EQ(p.Sound_Button()->text(), c.soundCaption);
    }
    EXPECT_EQ(form.messages().unhandled(), 0u);
}

TEST(PanelWindowPageMessages, AVolumeNoticeFollowsTheViewerItNames) {
    testsupport::widgetApp();
    TFunctionManagerForm form(TFunctionManagerForm::Links{});
    ASSERT_TRUE(platform::postMessage(&form, kMsgViewerVolume, 7, 0));  // no page yet
    drain();
    PageRig rig(1, form.page(EPanelBar::ViewerManager));
    panel::TButton* sound = rig.page->Sound_Button();
    rig.viewerSounds = {{7, TWindowPage::ESound::Playing}, {8, TWindowPage::ESound::Silent},
                        {9, TWindowPage::ESound::NoMedia}};
    struct Case {
        int64_t viewer;
        bool enabled;
        const char* caption;  // "1707": kept from the reset before it
    };
    const Case cases[] = {
        {8, true, "1706"},       {7, true, "1707"},  {9, false, "1707"},       {0, false, "1707"},
        {-1, false, "1707"},     {INT64_MAX, false, "1707"}, {INT64_MIN, false, "1707"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewer);
        sound->setEnabled(true);
        sound->setText("1707");
        rig.sound = TWindowPage::ESound::Silent;  // the active viewer is not the one named
        ASSERT_TRUE(platform::postMessage(&form, kMsgViewerVolume, c.viewer, 0));
        // A split-line notice after it: once its caption shows, the volume notice was taken.
        rig.page->SplitLine_Button()->setText("-");
        ASSERT_TRUE(platform::postMessage(&form, kMsgShowSplitLines, 1, 0));
        ASSERT_TRUE(testsupport::waitDelivering([&] { return rig.page->SplitLine_Button()->text() != "-"; }, 5s));
        EXPECT_EQ(sound->isEnabled(), c.enabled);
        EXPECT_EQ(sound->text(), c.caption);
    }
    EXPECT_EQ(form.messages().unhandled(), 0u);
}

TEST(PanelWindowPageMessages, TheSplitLineCaptionNamesTheLinesAsShown) {
    testsupport::widgetApp();
    PageRig* rigAt = nullptr;
    std::vector<bool> shown;
    TFunctionManagerForm::Links links;
    // As the host does: the setting keeps the inverse of what is shown.
    links.showSplitLines = [&](bool show) {
        shown.push_back(show);
        if (rigAt) rigAt->hidden = !show;
    };
    TFunctionManagerForm form(std::move(links));
    ASSERT_TRUE(platform::postMessage(&form, kMsgShowSplitLines, 0, 0));  // no page yet: the lines still follow
    ASSERT_TRUE(testsupport::waitDelivering([&] { return shown.size() == 1; }, 5s));
    PageRig rig(1, form.page(EPanelBar::ViewerManager));
    rigAt = &rig;
    struct Case {
        int64_t wParam;
        const char* caption;
    };
    const Case cases[] = {{0, "1720"}, {1, "1721"}, {-1, "1721"}, {INT64_MAX, "1721"}, {INT64_MIN, "1721"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wParam);
        rig.page->SplitLine_Button()->setText("-");
        ASSERT_TRUE(platform::postMessage(&form, kMsgShowSplitLines, c.wParam, 0));
        ASSERT_TRUE(testsupport::waitDelivering([&] { return rig.page->SplitLine_Button()->text() != "-"; }, 5s));
        EXPECT_EQ(rig.page->SplitLine_Button()->text(), c.caption);
        EXPECT_EQ(rig.hidden, c.wParam == 0);
    }
    EXPECT_EQ(form.messages().unhandled(), 0u);
}

}  // namespace
