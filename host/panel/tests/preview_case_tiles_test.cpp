// The case list's tiles as they leave it: an edit the operator left open in a
// tile, which its hiding ends, and a tile still held after the list went,
// reach no list (under the sanitizers a call into the list as it is destroyed,
// or after, fails the case).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QSpinBox>
#include <QWidget>

#include <memory>

#include "host/panel/lists/preview_case_list_view.h"
#include "host/panel/tiles/tile_graveyard.h"
#include "testsupport/qt_app.h"
#include "testsupport/widget_app.h"

namespace {

using namespace std::chrono_literals;

struct CaseTiles : ::testing::Test {
    CaseTiles() {
        testsupport::widgetApp();
        window.resize(panel::kCaseTileWidth + 40, 600);
        auto one = std::make_shared<viewers::RPreviewCaseInfo>();
        one->Head_r.ID_u64 = 5;
        one->Head_r.CycleTime_u16 = 30;
        panel::TPreviewCaseListView::Links l;
        l.cases = [one] { return panel::TPreviewCaseListView::Cases{one}; };
        l.replaceCase = [this](viewers::RPreviewCaseInfo) { return ++stored, true; };
        l.loggedIn = [] { return true; };
        list = std::make_unique<panel::TPreviewCaseListView>(&window, std::move(l));
        list->setGeometry(0, 0, window.width(), window.height());
        tile = list->Add_ViewItem(QStringLiteral("morning"), 1.5, panel::kCaseTileWidth, panel::kCaseTileHeight);
        tile->ID_u64p = 5;
        window.show();
        window.activateWindow();
    }
    ~CaseTiles() override {
        list.reset();
        testsupport::waitDelivering([] { return panel::TileGraveyard::instance().pending() == 0; }, 5s);
    }
    QWidget window;
    std::unique_ptr<panel::TPreviewCaseListView> list;
    panel::TPreviewCaseViewItem* tile = nullptr;
    int stored = 0;
};

TEST_F(CaseTiles, AnOpenPlayTimeEditEndedByTheListsEndReachesNoList) {
    tile->PlayTime_NumberBox_tm->setValue(45);
    tile->PlayTime_NumberBox_tm->setFocus();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return tile->PlayTime_NumberBox_tm->hasFocus(); }, 10s));
    list.reset();  // hides the tile: its box loses the focus and ends the edit
    EXPECT_EQ(stored, 0);
}

TEST_F(CaseTiles, ATileHeldAfterItsListWentChangesNothing) {
    auto held = list->Snapshot();
    ASSERT_EQ(held.size(), 1u);
    QPointer<QWidget> watch(held[0].get());
    list.reset();
    ASSERT_TRUE(watch);
    tile->CheckBox_tm->setChecked(!tile->CheckBox_tm->isChecked());
    tile->PlayTime_NumberBox_tm->setValue(50);
    emit tile->PlayTime_NumberBox_tm->editingFinished();  // as a focus change ends an edit
    EXPECT_EQ(stored, 0);
    held.clear();
    EXPECT_TRUE(testsupport::waitDelivering([&] { return !watch; }, 10s));
}

}  // namespace
