/*
 * Drives a tile scroll box through its calls and through synthetic Qt events sent straight to its
 * tiles, and checks stacking, selection, hover colours, drag distance, wheel scrolling and tile
 * lifetime. Each case gets a fresh box from the fixture and begins with fill(), which adds, names,
 * keys and unlocks the tiles, while selection callbacks collect in one vector. Removed tiles pass
 * through a process-wide graveyard that frees them only once nothing holds them, so the lifetime
 * cases deliver events or call sweep() and watch tiles through QPointer. Because the graveyard
 * outlives any one box, teardown waits until it is empty.
 */
#include "host/panel/tiles/object_view_scroll_box.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <atomic>
#include <thread>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/label.h"
#include "testsupport/qt_app.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;
using namespace std::chrono_literals;

constexpr int kTileHeight = 100;

struct Box : ::testing::Test {
    Box() { testsupport::widgetApp(); }
    ~Box() override {
        // Destroyed before the wait so that tiles retired by its destruction are counted in
        // pending() too; left to member destruction, the box would outlive the wait. A case that
        // already reset the box makes this a no-op.
        box.reset();
        // Nothing of one case stays for the next.
        testsupport::waitDelivering([] { return TileGraveyard::instance().pending() == 0; }, 5s);
    }
    std::unique_ptr<TObjectViewScrollBox> box = std::make_unique<TObjectViewScrollBox>();
    // Selection reports in the order they came, as tile and on/off flag. The pointers are only
    // compared, so an entry may outlast its tile.
    std::vector<std::pair<TViewTile*, bool>> selections;

    // Names run from /media/clip0.mp4 and content keys from 100, so tile 3 is /media/clip3.mp4
    // with key 103; both start over on each call. A failed ASSERT_TRUE returns from fill() only,
    // and the calling case goes on.
    void fill(int n) {
        box->resize(400, 300);
        box->OnSelectItemEvent = [this](TTileBox&, TViewTile* t, bool on) { selections.emplace_back(t, on); };
        for (int i = 0; i < n; ++i) {
            auto* t = box->Add_ViewItem(1.5, 380, kTileHeight);
            ASSERT_TRUE(t);
            t->SetName_s16p(QStringLiteral("/media/clip%1.mp4").arg(i));
            t->SetContent_u32p(100 + static_cast<uint32_t>(i));
            // Ends the hold the new tile comes with. Without it a deleted tile would stay in the
            // graveyard and teardown would wait its full five seconds.
            t->Unlock();
        }
    }
    QPoint at(int index) { return box->Get_ObjectViewItem(index)->pos(); }
};

TEST_F(Box, StacksTilesTwoPixelsApartFromTheTopLeft) {
    fill(3);
    EXPECT_EQ(at(0), QPoint(0, 0));
    // One step is the tile height plus the gap: 100 + 2 puts tile 1 at y 102 and tile 2 at y 204.
    EXPECT_EQ(at(1), QPoint(0, kTileHeight + 2));
    EXPECT_EQ(at(2), QPoint(0, 2 * (kTileHeight + 2)));
    // The label shows just the file name, while Name_s16p keeps the full path, which is also what
    // deletion by name compares.
    EXPECT_EQ(box->Get_ObjectViewItem(1)->Name_tp()->text(), QStringLiteral("clip1.mp4"));
    EXPECT_EQ(box->Get_ObjectViewItem(1)->Name_s16p(), QStringLiteral("/media/clip1.mp4"));
    // One step past either end and the extremes of int32_t must all give nullptr.
    for (int32_t outside : {-1, 3, INT32_MAX, INT32_MIN}) EXPECT_EQ(box->Get_ObjectViewItem(outside), nullptr);
    EXPECT_EQ(box->Selected(), nullptr);
}

TEST_F(Box, DeletingReStacksAndKeepsTheSelectionOnItsTile) {
    fill(4);
    box->SetItemSelectedColor_n32p(0x00E1FFFF);
    box->SetItemIndex_n32p(2);
    TObjectViewItem* selected = box->Selected();
    ASSERT_TRUE(box->Del_ViewItem(0));
    EXPECT_EQ(box->Selected(), selected);
    // The selection follows the tile, not the number: clip2 was at index 2 and moves to 1 when
    // clip0 goes.
    EXPECT_EQ(box->ItemIndex_n32p(), 1);
    EXPECT_EQ(selected->Index_n32p(), 1);
    EXPECT_EQ(at(0), QPoint(0, 0));
    EXPECT_EQ(at(1), QPoint(0, kTileHeight + 2));
    EXPECT_EQ(at(2), QPoint(0, 2 * (kTileHeight + 2)));
    // Three tiles are left, so 3 is the first index past the end.
    EXPECT_FALSE(box->Del_ViewItem(3));
    EXPECT_FALSE(box->Del_ViewItem(-1));
    // Index 1 is now the selected tile itself. Deleting it clears the selection instead of handing
    // it to a neighbour, and leaves clip1 and clip3.
    ASSERT_TRUE(box->Del_ViewItem(1));
    EXPECT_EQ(box->ItemIndex_n32p(), -1);
    EXPECT_EQ(box->Selected(), nullptr);
    EXPECT_EQ(box->ItemCount_n32p(), 2);
    // By full name and by content key: the first match only; no match changes nothing.
    EXPECT_FALSE(box->Del_ViewItemByName(QStringLiteral("clip3.mp4")));
    EXPECT_TRUE(box->Del_ViewItemByName(QStringLiteral("/media/clip3.mp4")));
    EXPECT_FALSE(box->Del_ViewItemByContent(999));
    // Key 101 is 100 + 1, the key of clip1, which is the last tile left once clip3 has gone by
    // name.
    EXPECT_TRUE(box->Del_ViewItemByContent(101));
    EXPECT_EQ(box->ItemCount_n32p(), 0);
}

TEST_F(Box, SelectionIgnoresTheCountAndReportsTheOldTileOnMinusOne) {
    fill(2);
    box->SetItemColor_n32p(0x00FBF8F3);
    box->SetItemSelectedColor_n32p(0x00E1FFFF);
    box->SetItemIndex_n32p(1);
    TViewTile* one = box->Get_ObjectViewItem(1);
    EXPECT_EQ(one->Color(), 0x00E1FFFF);
    // With two tiles, 2 and INT32_MAX are out of range and leave tile 1 selected, and choosing 1
    // again changes nothing. None of these three calls may add an entry to selections.
    box->SetItemIndex_n32p(2);
    box->SetItemIndex_n32p(INT32_MAX);
    box->SetItemIndex_n32p(1);
    EXPECT_EQ(box->ItemIndex_n32p(), 1);
    // Unlike the indexes that are too large, -1 deselects: the old tile is reported with false and
    // gets its plain colour back.
    box->SetItemIndex_n32p(-1);
    EXPECT_EQ(box->ItemIndex_n32p(), -1);
    EXPECT_EQ(one->Color(), 0x00FBF8F3);
    const std::vector<std::pair<TViewTile*, bool>> expected = {{one, true}, {one, false}};
    EXPECT_EQ(selections, expected);
}

TEST_F(Box, AMouseDownSelectsAndHoverColours) {
    fill(2);
    box->SetItemColor_n32p(1);
    box->SetItemSelectedColor_n32p(2);
    box->SetItemMouseEnterColor_n32p(3);
    TObjectViewItem* t = box->Get_ObjectViewItem(1);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(t, &enter);
    EXPECT_EQ(t->Color(), 3);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(t, &press);
    EXPECT_EQ(box->ItemIndex_n32p(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(t, &leave);
    // Leaving falls back to the selected colour 2, not the plain 1, because the press made this
    // tile the current one.
    EXPECT_EQ(t->Color(), 2);
}

TEST_F(Box, TheCheckBoxCountsAsTheTileForHoverAndWheel) {
    fill(6);
    box->resize(400, 250);
    box->show();
    // Showing the box and delivering its events lets the scroll range settle before the wheel is
    // turned.
    QApplication::processEvents();
    box->SetItemColor_n32p(1);
    box->SetItemMouseEnterColor_n32p(3);
    TObjectViewItem* t = box->Get_ObjectViewItem(2);
    t->SetCheckBoxes_b8p(true);
    // Looks 20 pixels in from the right edge and 14 down; on a tile 380 wide that is x 360.
    QWidget* check = t->childAt(t->width() - 8 - 12, 14);
    ASSERT_TRUE(check);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // Sent to the check box alone, yet the tile must take hover colour 3, and on leaving return to
    // 1 since nothing is selected.
    QApplication::sendEvent(check, &enter);
    EXPECT_EQ(t->Color(), 3);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(check, &leave);
    EXPECT_EQ(t->Color(), 1);
    // Qt counts 120 as one wheel notch, and a negative y delta scrolls down, so the bar should
    // move from 0 to 25.
    QWheelEvent wheel(QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(check, &wheel);
    EXPECT_EQ(box->verticalScrollBar()->value(), 25);
}

// Counts drags instead of performing them. Both StartDrag overloads feed one counter, so the case
// does not depend on which of them a tile calls.
struct CountingStarter : DragStarter {
    int starts = 0, finishes = 0;
    void StartDrag(QWidget*, bool) override { ++starts; }
    void StartDrag(QWidget*, const QRect&) override { ++starts; }
    void Finished() override { ++finishes; }
};

TEST_F(Box, ADragStartsOnlyBeyondTenPixelsAndOnlyWhenAllowed) {
    fill(1);
    CountingStarter starter;
    setDragStarter(&starter);
    TObjectViewItem* t = box->Get_ObjectViewItem(0);
    // Sends one whole gesture. Local and global positions shift by the same dx and dy, so the
    // distance is the same whichever pair the tile measures.
    auto drag = [&](int dx, int dy) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(100, 100), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t, &press);
        // A move has NoButton as its cause and names the held button in the mask after it, as Qt
        // reports real moves.
        QMouseEvent move(QEvent::MouseMove, QPointF(20 + dx, 20 + dy), QPointF(100 + dx, 100 + dy), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20 + dx, 20 + dy), QPointF(100 + dx, 100 + dy),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(t, &release);
    };
    drag(11, 0);
    EXPECT_EQ(starter.starts, 0) << "the box does not allow drags";
    box->SetCanDragItem_b8p(true);
    // Ten pixels on both axes starts nothing although the diagonal is about 14, so each axis
    // counts by itself and 10 is still within the limit. Eleven on one axis is enough.
    drag(10, -10);
    EXPECT_EQ(starter.starts, 0);
    drag(0, -11);
    EXPECT_EQ(starter.starts, 1);
    // The earlier gestures that started no drag must not have reported a finish either.
    EXPECT_EQ(starter.finishes, 1);
    drag(11, 0);
    EXPECT_EQ(starter.starts, 2);
    // The starter is a local of this case, so it has to be unregistered before it goes out of
    // scope.
    setDragStarter(nullptr);
}

TEST_F(Box, TheWheelScrollsTwentyFivePixelsANotchWithinTheRange) {
    fill(6);
    box->resize(400, 250);
    box->show();
    QApplication::processEvents();
    QScrollBar* bar = box->verticalScrollBar();
    // Six tiles need 6 x 100 + 5 x 2 = 610 pixels against a box 250 high, which leaves room for
    // more than one notch.
    ASSERT_GT(bar->maximum(), 25);
    int wheels = 0;
    box->OnMouseWheel = [&](TTileBox&, QWheelEvent&) { ++wheels; };
    auto turn = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(box->Get_ObjectViewItem(0), &e);
    };
    turn(-120);
    EXPECT_EQ(bar->value(), 25);
    turn(120);
    // The first turn back already reaches 0; this one has nowhere to go and must stop there.
    turn(120);
    EXPECT_EQ(bar->value(), 0);
    for (int i = 0; i < 100; ++i) turn(-120);
    EXPECT_EQ(bar->value(), bar->maximum());
    // 1 + 2 + 100 turns: the callback also runs for turns that cannot move the bar any further.
    EXPECT_EQ(wheels, 103);
}

TEST_F(Box, ClearingLockedTilesFreesNoneUntilUnlocked) {
    fill(2);
    auto held = box->Snapshot();
    held[0]->Lock();
    QPointer<QWidget> locked = held[0].get(), unlocked = held[1].get();
    // The snapshot's references would keep both tiles alive as well. They are dropped here so that
    // the lock alone holds tile 0 back.
    held.clear();
    box->Clear_ViewItem();
    EXPECT_EQ(box->ItemCount_n32p(), 0);
    // Although still alive, the locked tile is hidden and has no parent, so Qt's parent ownership
    // cannot delete it along with the box.
    EXPECT_TRUE(locked && locked->isHidden() && !locked->parent());
    EXPECT_TRUE(testsupport::waitDelivering([&] { return !unlocked; }, 2s));
    // Still locked a while later: not freed.
    testsupport::waitDelivering([] { return false; }, 1200ms);
    ASSERT_TRUE(locked);
    static_cast<TViewTile*>(locked.data())->Unlock();
    EXPECT_TRUE(testsupport::waitDelivering([&] { return !locked; }, 30s));
}

// A worker fills tiles from snapshots while the main thread deletes and
// clears: under AddressSanitizer any touch of a freed tile fails the case.
TEST_F(Box, AWorkerHoldingSnapshotTilesTouchesNothingFreed) {
    fill(20);
    std::atomic<bool> stop{false};
    std::atomic<int> draws{0};
    std::thread worker([&] {
        while (!stop) {
            // The snapshot lives for the whole loop, and its references keep the tiles alive while
            // the main thread takes them out of the box.
            for (const auto& t : box->Snapshot()) {
                t->Lock();
                static_cast<TObjectViewItem*>(t.get())->SetOnDrawImage([&](TObjectViewItem& item) {
                    item.SetInfo_s16p(QStringLiteral("drawn"));
                    ++draws;
                });
                t->Unlock();
            }
        }
    });
    for (int round = 0; round < 30; ++round) {
        // The index stays below 5, and at most ten deletions fall between refills of twenty tiles,
        // so it is always in range.
        box->Del_ViewItem(round % 5);
        QApplication::processEvents();
        if (round % 10 == 9) {
            box->Clear_ViewItem();
            fill(20);
        }
        TileGraveyard::instance().sweep();
    }
    // The flag must be set before the join, or the worker would loop for ever.
    stop = true;
    worker.join();
    EXPECT_GT(draws.load(), 0);
    // The tiles carry a callback that refers to draws, a local of this case, so they are cleared
    // and waited for before it goes out of scope.
    box->Clear_ViewItem();
    EXPECT_TRUE(testsupport::waitDelivering([] { return TileGraveyard::instance().pending() == 0; }, 3s));
}

// A tile held by a gesture when its box goes waits in the graveyard; what it
// still receives meanwhile reaches no box (under AddressSanitizer a forward
// into the freed box fails the case).
TEST_F(Box, ARetiredLockedTileOutlivingItsBoxForwardsNothing) {
    fill(2);
    int events = 0;
    box->OnItemClick = box->OnItemDblClick = box->OnItemMouseEnter = box->OnItemMouseLeave = [&](TViewTile&) {
        ++events;
    };
    box->OnItemMouseDown = box->OnItemMouseUp = [&](TViewTile&, QMouseEvent&) { ++events; };
    box->OnMouseWheel = [&](TTileBox&, QWheelEvent&) { ++events; };
    TViewTile* tile = box->Get_ObjectViewItem(0);
    QPointer<QWidget> watch(tile);
    tile->Lock();
    ASSERT_TRUE(box->Del_ViewItem(0));
    // Drops whatever the set-up reported, so that the last check sees only what arrives after the
    // box is gone.
    selections.clear();
    box.reset();
    ASSERT_TRUE(watch);
    const QPointF p(5, 5);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
        QMouseEvent e(type, p, p, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(tile, &e);
    }
    QEnterEvent enter(p, p, p);
    QApplication::sendEvent(tile, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tile, &leave);
    QWheelEvent wheel(p, p, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tile, &wheel);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(selections.empty());
    // This comes after the last event because the sweep that follows frees the tile at once; from
    // then on only watch may be read, not the raw pointer.
    tile->Unlock();
    TileGraveyard::instance().sweep();
    EXPECT_FALSE(watch);
}

}  // namespace
