// The operator panel's bar of page buttons: which pages carry the hint, where
// a page and its hint go, the bar faces, and the edit mode that holds a page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>

#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"
#include "host/panel/pages/function_manager_form.h"
#include "host/panel/pages/page_bar.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;

// Walks the whole bar table, so a page added to it later lands in the default branch and must have
// no hint until this switch names it.
TEST(PageHint, SourcePagesShareOneHintCasesAndCycleHaveTheirOwn) {
    for (const auto& info : panelBarTable()) {
        const auto item = pageHintItem(info.bar);
        switch (info.bar) {
            case EPanelBar::MediaFiles: case EPanelBar::ImageFiles: case EPanelBar::OfficeFiles:
            case EPanelBar::WEBBrowser: case EPanelBar::Desktops: case EPanelBar::VideoDevices:
            case EPanelBar::WindowDock: case EPanelBar::AppDock:
                EXPECT_EQ(item, 1802) << int(info.bar);
                break;
            case EPanelBar::Cases: EXPECT_EQ(item, 1803); break;
            case EPanelBar::ViewerCycle: EXPECT_EQ(item, 1804); break;
            default: EXPECT_FALSE(item) << int(info.bar);
        }
    }
}

TEST(BarFace, ColoursByPlaceAndState) {
    struct Case {
        EBarFace face;
        size_t position, count;
        // In these rows it matters to the hovered face only: 4 gives 0x412A00 where 0 and 3 give
        // 0xD8A342, while the pressed face shows 0x00CCFF even with 4.
        uint8_t kind;
        int32_t colour;
    };
    // In the normal face the first two places and the two just before the last share a colour: of
    // 13, places 0, 1, 10 and 11 differ from 2, 9 and 12. The last place takes precedence, so a
    // single bar, first and last at once, gets 0xB48F7C.
    const Case cases[] = {
        {EBarFace::Normal, 0, 13, 0, 0xA9CFA9},  {EBarFace::Normal, 1, 13, 0, 0xA9CFA9},
        {EBarFace::Normal, 2, 13, 0, 0xB48F7C},  {EBarFace::Normal, 9, 13, 0, 0xB48F7C},
        {EBarFace::Normal, 10, 13, 0, 0xA9CFA9}, {EBarFace::Normal, 11, 13, 0, 0xA9CFA9},
        {EBarFace::Normal, 12, 13, 0, 0xB48F7C}, {EBarFace::Normal, 0, 1, 0, 0xB48F7C},
        {EBarFace::Normal, 1, 3, 0, 0xA9CFA9},   {EBarFace::Normal, 2, 3, 0, 0xB48F7C},
        {EBarFace::Hovered, 2, 13, 0, 0xD8A342}, {EBarFace::Hovered, 2, 13, 4, 0x412A00},
        {EBarFace::Hovered, 0, 13, 3, 0xD8A342}, {EBarFace::Pressed, 5, 13, 4, 0x00CCFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(barFaceColor(c.face, c.position, c.count, c.kind), c.colour)
            << int(c.face) << " at " << c.position << " of " << c.count << " kind " << int(c.kind);
    EXPECT_EQ(barTextColor(EBarFace::Hovered), 0xFFFFFF);
}

struct Bars : ::testing::Test {
    Bars() {
        testsupport::widgetApp();
        form.show();  // a hidden window hears of no resize
    }
    static TFunctionManagerForm::Links links() {
        TFunctionManagerForm::Links l;
        // A fixed rectangle keeps the form's limits independent of the screen the tests run on.
        l.maxBounds = [] { return common::TRect{0, 0, 4000, 3000}; };
        return l;
    }
    // Members are initialised before the constructor body runs, so the comma expression creates
    // the application first; a widget cannot be built without one.
    TFunctionManagerForm form{(testsupport::widgetApp(), links())};
    // Read anew on each call, because the height changes when the form is resized.
    int32_t pageHeight() const { return form.FunctionPage_Panel()->height(); }
};

TEST_F(Bars, SourcePageSitsAboveItsHint) {
    form.ClickBar(EPanelBar::WEBBrowser);
    const TPanel* hint = form.Hint_Panel();
    EXPECT_FALSE(hint->isHidden());
    // The hint is 80 high and ends 12 above the bottom, and the page fills the space from y 40
    // down to it. With a page panel 600 high, the hint would start at 508 and the page would be
    // 468 high.
    EXPECT_EQ(hint->geometry(), QRect(4, pageHeight() - 12 - 80, TFunctionManagerForm::kPageWidth - 8, 80));
    const TPanel* page = form.page(EPanelBar::WEBBrowser);
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(page->geometry(), QRect(4, 40, TFunctionManagerForm::kPageWidth - 8, hint->y() - 40));
    EXPECT_EQ(form.bar(EPanelBar::WEBBrowser)->Color(), 0x00CCFF);

    form.ClickBar(EPanelBar::SystemManager);
    EXPECT_TRUE(hint->isHidden()) << "the system page has no hint";
    EXPECT_TRUE(page->isHidden());
    // Without a hint the page takes over its 80 pixels: at the same 600 it would be 548 high
    // instead of 468.
    EXPECT_EQ(form.page(EPanelBar::SystemManager)->geometry(),
              QRect(4, 40, TFunctionManagerForm::kPageWidth - 8, pageHeight() - 12 - 40));
    EXPECT_EQ(form.bar(EPanelBar::WEBBrowser)->Color(), 0xB48F7C) << "no longer pressed";
    EXPECT_EQ(form.bar(EPanelBar::SystemManager)->Color(), 0x00CCFF);
}

TEST_F(Bars, ResizingLaysTheCurrentPageOutAgain) {
    form.ClickBar(EPanelBar::Cases);
    // Nothing is clicked after the resize, and the checks read the new height, so positions left
    // over from the click would fail.
    form.resize(form.width(), form.height() + 100);
    EXPECT_EQ(form.Hint_Panel()->y(), pageHeight() - 12 - 80);
    EXPECT_EQ(form.page(EPanelBar::Cases)->height(), form.Hint_Panel()->y() - 40);
}

TEST_F(Bars, HoverPaintsTheBarAndLeavingRestoresIt) {
    TPanel& bar = *form.bar(EPanelBar::MediaFiles);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(bar.mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(&bar, &enter);
    EXPECT_EQ(bar.Color(), 0xD8A342);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    // The bar was never clicked, so leaving returns it to the normal colour of its place and not
    // to the pressed one.
    EXPECT_EQ(bar.Color(), 0xB48F7C);
}

TEST_F(Bars, AnEditInProgressKeepsItsPage) {
    form.ClickBar(EPanelBar::ViewerCycle);
    // From here a click on another bar is refused: the current bar stays and the other page
    // remains hidden.
    form.SetModify_b8p(true);
    form.ClickBar(EPanelBar::AppDock);
    EXPECT_EQ(form.Bar_Current_Panel_tp(), form.bar(EPanelBar::ViewerCycle));
    EXPECT_TRUE(form.page(EPanelBar::AppDock)->isHidden());
    // Puts the page out of place by hand; otherwise the geometry check after the next click would
    // pass even if that click did nothing.
    form.page(EPanelBar::ViewerCycle)->setGeometry(0, 0, 10, 10);
    form.ClickBar(EPanelBar::ViewerCycle);
    EXPECT_EQ(form.page(EPanelBar::ViewerCycle)->geometry(),
              QRect(4, 40, TFunctionManagerForm::kPageWidth - 8, form.Hint_Panel()->y() - 40))
        << "a click on the current bar only lays its page out again";
    form.SetModify_b8p(false);
    // The same click that was refused above goes through once the edit mode is off.
    form.ClickBar(EPanelBar::AppDock);
    EXPECT_EQ(form.Bar_Current_Panel_tp(), form.bar(EPanelBar::AppDock));
}

}  // namespace
