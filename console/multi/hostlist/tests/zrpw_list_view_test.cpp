#include "console/multi/hostlist/zrpw_list_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

#include "console/multi/zrpw_view_item.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/panel.h"
#include "host/panel/tiles/tile_graveyard.h"
#include "testsupport/widget_app.h"

namespace {

using console::TZRPWListView;
using console::TZRPWViewItem;

class CountingDragStarter : public panel::DragStarter {
public:
    void StartDrag(QWidget* source, bool) override { sources.push_back(source); }
    void StartDrag(QWidget* source, const QRect&) override { sources.push_back(source); }
    void Finished() override {}
    std::vector<QWidget*> sources;
};

// Mouse input at a fixed screen position, wherever the tile has moved to.
void sendAt(QWidget& target, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(target.mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

struct Rig {
    explicit Rig(int count, int viewWidth = 1200) {
        testsupport::widgetApp();
        view = std::make_unique<TZRPWListView>();
        view->resize(viewWidth, 250);
        view->show();
        for (int i = 0; i < count; ++i) {
            TZRPWViewItem* item = view->Add_ViewItem();
            item->SetID_u64p(static_cast<uint64_t>(100 + i));
        }
        view->OnSelectItemEvent = [this](TZRPWListView&, TZRPWViewItem* item, bool selected) {
            events.push_back(std::to_string(item ? item->ID_u64p() : 0) + (selected ? "+" : "-"));
        };
        QApplication::processEvents();
    }
    int left() const { return view->BG_Panel_tp()->x(); }
    std::unique_ptr<TZRPWListView> view;
    std::vector<std::string> events;
};

TEST(HostListView, TilesStandInAStripFromTheLeft) {
    Rig rig(3);
    ASSERT_EQ(rig.view->ItemCount_n32p(), 3);
    const int lefts[] = {8, 494, 980};
    for (int i = 0; i < 3; ++i) {
        TZRPWViewItem* item = rig.view->Get_ZRPWViewItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->geometry(), QRect(lefts[i], 4, 478, 240)) << i;
        EXPECT_EQ(item->Index_n32p(), i);
        EXPECT_TRUE(item->CutCorner_b8p());
        EXPECT_EQ(item->CutCorner_X_n32p, 10);
    }
    EXPECT_EQ(rig.view->BG_Panel_tp()->width(), 3 * 486 + 8);
    EXPECT_EQ(rig.view->Get_ZRPWViewItem(3), nullptr);
    EXPECT_EQ(rig.view->Get_ZRPWViewItem(-1), nullptr);
}

TEST(HostListView, SelectionFiresTheOldTileThenTheNew) {
    Rig rig(3);
    rig.view->SetItemIndex_n32p(1);
    rig.view->SetItemIndex_n32p(2);
    rig.view->SetItemIndex_n32p(2);  // unchanged: nothing
    rig.view->SetItemIndex_n32p(3);  // past the end: nothing
    rig.view->SetItemIndex_n32p(-1);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"101+", "101-", "102+", "102-"}));
    EXPECT_EQ(rig.view->ItemIndex_n32p(), -1);
    EXPECT_FALSE(rig.view->Get_ZRPWViewItem(2)->Selected_b8p());
}

TEST(HostListView, APressSelectsTheTile) {
    Rig rig(2);
    TZRPWViewItem& tile = *rig.view->Get_ZRPWViewItem(1);
    const QPoint at = tile.mapToGlobal(QPoint(100, 100));
    sendAt(tile, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendAt(tile, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(rig.view->ItemIndex_n32p(), 1);
    EXPECT_TRUE(tile.Selected_b8p());
    EXPECT_EQ(rig.events, (std::vector<std::string>{"101+"}));
}

struct DeleteCase {
    const char* name;
    int count, selected, deleted;
    int selectedAfter;
    std::vector<std::string> events;
    std::vector<uint64_t> ids;
};

TEST(HostListView, TheDeletionTable) {
    const DeleteCase rows[] = {
        {"the selected tile", 3, 1, 1, -1, {}, {100, 102}},
        {"a tile before the selected one", 3, 2, 0, 1, {}, {101, 102}},
        {"a tile after the selected one", 3, 0, 2, 0, {}, {100, 101}},
        {"with nothing selected", 3, -1, 1, -1, {}, {100, 102}},
        {"out of range", 2, 0, 2, 0, {}, {100, 101}},
        {"the last tile", 1, 0, 0, -1, {}, {}},
    };
    for (const auto& row : rows) {
        Rig rig(row.count);
        rig.view->SetItemIndex_n32p(row.selected);
        rig.events.clear();
        const uint64_t keptId = row.selectedAfter >= 0 ? rig.view->Selected()->ID_u64p() : 0;
        rig.view->Del_ViewItem(row.deleted);
        EXPECT_EQ(rig.view->ItemIndex_n32p(), row.selectedAfter) << row.name;
        EXPECT_EQ(rig.events, row.events) << row.name << ": no selection event";
        ASSERT_EQ(rig.view->ItemCount_n32p(), static_cast<int>(row.ids.size())) << row.name;
        for (int i = 0; i < rig.view->ItemCount_n32p(); ++i) {
            TZRPWViewItem* item = rig.view->Get_ZRPWViewItem(i);
            EXPECT_EQ(item->ID_u64p(), row.ids[static_cast<size_t>(i)]) << row.name;
            EXPECT_EQ(item->Index_n32p(), i) << row.name;
            EXPECT_EQ(item->x(), i * 486 + 8) << row.name;
        }
        if (row.selectedAfter >= 0) {
            EXPECT_EQ(rig.view->Selected()->ID_u64p(), keptId) << row.name << ": the same host stays selected";
            EXPECT_TRUE(rig.view->Selected()->Selected_b8p()) << row.name;
        }
        if (row.ids.empty()) {
            EXPECT_EQ(rig.view->BG_Panel_tp()->geometry().left(), 0) << row.name;
            EXPECT_EQ(rig.view->BG_Panel_tp()->width(), 8) << row.name;
        } else {
            EXPECT_EQ(rig.view->BG_Panel_tp()->width(), static_cast<int>(row.ids.size()) * 486 + 8) << row.name;
        }
    }
}

TEST(HostListView, DeletionByIdAndFindByRecord) {
    Rig rig(3);
    auto record = std::make_shared<console::RZRPWInfo>();
    rig.view->Get_ZRPWViewItem(2)->SetZRPWInfo_prp(record);
    EXPECT_EQ(rig.view->FindItem(record), rig.view->Get_ZRPWViewItem(2));
    EXPECT_EQ(rig.view->FindItem(nullptr), nullptr);
    EXPECT_EQ(rig.view->FindItem(std::make_shared<console::RZRPWInfo>()), nullptr);
    rig.view->Del_ViewItemByID(101);
    rig.view->Del_ViewItemByID(555);
    ASSERT_EQ(rig.view->ItemCount_n32p(), 2);
    EXPECT_EQ(rig.view->Get_ZRPWViewItem(1)->ID_u64p(), 102u);
    EXPECT_EQ(rig.view->FindItem(record), rig.view->Get_ZRPWViewItem(1));
    rig.view->Clear_ViewItem();
    EXPECT_EQ(rig.view->ItemCount_n32p(), 0);
}

TEST(HostListView, ALockedTileWaitsInTheGraveyardForItsUnlock) {
    Rig rig(2);
    auto& graveyard = panel::TileGraveyard::instance();
    graveyard.sweep();
    const size_t before = graveyard.pending();
    TZRPWViewItem* tile = rig.view->Get_ZRPWViewItem(0);
    QPointer<QWidget> watch(tile);
    tile->Lock();
    rig.view->Del_ViewItem(0);
    ASSERT_FALSE(watch.isNull());
    EXPECT_TRUE(watch->isHidden());
    EXPECT_EQ(watch->parent(), nullptr);
    graveyard.sweep();
    ASSERT_FALSE(watch.isNull()) << "a locked tile stays";
    EXPECT_EQ(graveyard.pending(), before + 1);
    tile->Unlock();
    graveyard.sweep();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(graveyard.pending(), before);
}

struct GestureCase {
    const char* name;
    QPoint move;  // from the press point
    bool drags;
    int left;  // of the strip after the move
};

// Five tiles (2438 px) in a 1200 px view: the strip pans between -1238 and 0.
TEST(HostListView, TheThresholdTable) {
    CountingDragStarter starter;
    panel::setDragStarter(&starter);
    const GestureCase rows[] = {
        {"30 px down never drags", {0, 30}, false, 0},
        {"30 px up never drags", {0, -30}, false, 0},
        {"31 px down drags", {0, 31}, true, 0},
        {"31 px up drags", {0, -31}, true, 0},
        {"49 px left never pans", {-49, 0}, false, 0},
        {"50 px left pans", {-50, 0}, false, -50},
        {"50 px right stays at the start", {50, 0}, false, 0},
        {"far left stops at the end", {-5000, 0}, false, -1238},
    };
    for (const auto& row : rows) {
        Rig rig(5);
        starter.sources.clear();
        TZRPWViewItem& tile = *rig.view->Get_ZRPWViewItem(1);
        const QPoint press = tile.mapToGlobal(QPoint(200, 100));
        sendAt(tile, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        sendAt(tile, QEvent::MouseMove, press + row.move, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(starter.sources.size(), row.drags ? 1u : 0u) << row.name;
        if (row.drags) {
            EXPECT_EQ(starter.sources.front(), &tile) << row.name;
        }
        EXPECT_EQ(rig.left(), row.left) << row.name;
        const bool panning = std::abs(row.move.x()) >= 50;
        EXPECT_EQ(rig.view->Moving_BGPanel_b8p(), panning) << row.name;
        EXPECT_EQ(tile.Locked_b8p(), panning) << row.name << ": the tile under a pan is locked";
        sendAt(tile, QEvent::MouseButtonRelease, press + row.move, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(tile.Locked_b8p()) << row.name;
        EXPECT_FALSE(rig.view->Moving_BGPanel_b8p()) << row.name;
    }
    panel::setDragStarter(nullptr);
}

TEST(HostListView, APanStepsByAtLeastThirtyAndNeverDrags) {
    CountingDragStarter starter;
    panel::setDragStarter(&starter);
    Rig rig(5);
    std::vector<int> forwarded;
    rig.view->OnMouseMove = [&](TZRPWViewItem*, QMouseEvent&, int32_t dx) { forwarded.push_back(dx); };
    TZRPWViewItem& tile = *rig.view->Get_ZRPWViewItem(2);
    const QPoint press = tile.mapToGlobal(QPoint(200, 100));
    sendAt(tile, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    const int xs[] = {-60, -80, -89, -130, -135, -101};
    const int lefts[] = {-60, -60, -60, -130, -130, -130};
    for (size_t i = 0; i < std::size(xs); ++i) {
        // Once a pan runs, a vertical wobble past the drag distance starts no drag.
        sendAt(tile, QEvent::MouseMove, press + QPoint(xs[i], i == 0 ? 0 : 40), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(rig.left(), lefts[i]) << i;
    }
    EXPECT_EQ(forwarded, (std::vector<int>{-60, -70}));
    EXPECT_TRUE(starter.sources.empty());
    sendAt(tile, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    panel::setDragStarter(nullptr);
}

TEST(HostListView, AStripThatFitsNeitherPansNorTakesTheWheel) {
    Rig rig(2, 1200);
    TZRPWViewItem& tile = *rig.view->Get_ZRPWViewItem(0);
    const QPoint press = tile.mapToGlobal(QPoint(200, 100));
    sendAt(tile, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    sendAt(tile, QEvent::MouseMove, press + QPoint(-300, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(rig.left(), 0);
    EXPECT_FALSE(tile.Locked_b8p());
    sendAt(tile, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(rig.view->MouseWheelStep(-120));
    EXPECT_EQ(rig.left(), 0);
}

TEST(HostListView, TheWheelMovesThirtyWithinTheEnds) {
    Rig rig(3, 1000);  // 1466 px strip: -466 .. 0
    int wheels = 0;
    rig.view->OnMouseWheel = [&](TZRPWViewItem*, QWheelEvent&) { ++wheels; };
    EXPECT_TRUE(rig.view->MouseWheelStep(120));
    EXPECT_EQ(rig.left(), 0);
    EXPECT_TRUE(rig.view->MouseWheelStep(-120));
    EXPECT_EQ(rig.left(), -30);
    for (int i = 0; i < 20; ++i) rig.view->MouseWheelStep(-120);
    EXPECT_EQ(rig.left(), -466);
    TZRPWViewItem& tile = *rig.view->Get_ZRPWViewItem(0);
    QWheelEvent wheel(QPointF(10, 10), QPointF(tile.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&tile, &wheel);
    EXPECT_EQ(rig.left(), -436);
    EXPECT_EQ(wheels, 1);
}

TEST(HostListView, DeletingAtTheRightEndShowsNoEmptySpace) {
    Rig rig(4, 1000);  // 1952 px strip
    for (int i = 0; i < 40; ++i) rig.view->MouseWheelStep(-120);
    ASSERT_EQ(rig.left(), -952);
    rig.view->Del_ViewItem(3);
    EXPECT_EQ(rig.left(), -466);
    rig.view->Del_ViewItem(2);
    EXPECT_EQ(rig.left(), 0);
}

TEST(HostListView, ButtonsAndDoubleClicksReachTheOwnerWithTheTile) {
    Rig rig(2);
    std::vector<std::pair<int32_t, TZRPWViewItem*>> clicks;
    TZRPWViewItem* doubled = nullptr;
    rig.view->OnButtonClick = [&](panel::TButton& b, TZRPWViewItem& item) {
        clicks.emplace_back(item.ButtonTag(b), &item);
    };
    rig.view->OnDblClick = [&](TZRPWViewItem* item) { doubled = item; };
    TZRPWViewItem& tile = *rig.view->Get_ZRPWViewItem(1);
    ASSERT_TRUE(tile.OnButtonClick_fm);
    tile.OnButtonClick_fm(*tile.Button_tp(TZRPWViewItem::kShutdownScreens), tile);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].first, TZRPWViewItem::kShutdownScreens);
    EXPECT_EQ(clicks[0].second, &tile);
    sendAt(tile, QEvent::MouseButtonDblClick, tile.mapToGlobal(QPoint(50, 50)), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(doubled, &tile);
}

}  // namespace

namespace {

// A tile waiting in the graveyard outlives its list: what it still receives
// (a double click) reaches nothing.
TEST(HostListView, ARetiredTileOutlivingItsListForwardsNothing) {
    Rig rig(2);
    int clicked = 0;
    rig.view->OnDblClick = [&](TZRPWViewItem*) { ++clicked; };
    TZRPWViewItem* tile = rig.view->Get_ZRPWViewItem(0);
    QPointer<QWidget> watch(tile);
    tile->Lock();  // a gesture holds it
    rig.view->Del_ViewItem(0);
    rig.view.reset();
    ASSERT_FALSE(watch.isNull());
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(watch.data(), &twice);
    EXPECT_EQ(clicked, 0);
    tile->Unlock();
    panel::TileGraveyard::instance().sweep();
    EXPECT_TRUE(watch.isNull());
}

}  // namespace
