// The controller lists as the owner drives them from pushed player lists:
// the pool, identities, selection and thumbnails across pushes, removals,
// and the strip's drag and wheel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <QWidget>

#include <memory>
#include <vector>

#include "console/multi/controllers/controler_lists.h"
#include "console/multi/controllers/controler_owner.h"
#include "console/controls/button.h"
#include "console/multi/controllers/page_cover.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

#include <filesystem>

namespace {

using namespace console;
// As the player argument of Get_ViewItem_ByViewer this matches whichever player the viewer holds.
// With players 11 and 12 both in viewer 1 the lookup returns the tile of 11, the first one pushed.
constexpr uint64_t kAnyPlayer = ~uint64_t(0);

// The name is a Windows path even though the tests may run elsewhere, because the host sends it
// that way. The second field is the slide number, so it stays 0 for media and web entries.
RPlayerEntry media(uint64_t hwnd, uint64_t viewer, std::u16string name = u"C:\\Depot\\Video\\clip.mp4") {
    return {kComponentMediaPlayer, 0, hwnd, viewer, std::move(name)};
}
RPlayerEntry web(uint64_t hwnd, uint64_t viewer) { return {kComponentWebPlayer, 0, hwnd, viewer, u"http://a/"}; }
// Each title ends in CR LF, so the default text yields exactly two titles and no empty third one.
// The value in `at` becomes the tile's current slide.
RPlayerEntry slides(uint64_t hwnd, uint64_t viewer, std::u16string titles = u"One\r\nTwo\r\n", uint16_t at = 1) {
    return {kComponentOfficePlayer, at, hwnd, viewer, std::move(titles)};
}

// The three lists on a shown window, and an owner that records what it sends.
struct Lists {
    Lists() {
        testsupport::widgetApp();
        window.resize(1400, 260);
        mediaList = new TMediaPlayControlerListView(&window);
        webList = new TWEBControlerListView(&window);
        slideList = new TPPTControlerListView(&window);
        // The three pointers have different types, so each is cast to the common base to let the
        // loop's list deduce one type. All three lists cover the same rectangle, so a test that
        // sends real mouse events has to hide the ones it does not want to hit.
        for (TControlerListView* l : {static_cast<TControlerListView*>(mediaList),
                                      static_cast<TControlerListView*>(webList),
                                      static_cast<TControlerListView*>(slideList)})
            l->setGeometry(0, 0, 1400, 260);
        TControlerOwner::Settings s;
        s.media = mediaList;
        s.web = webList;
        s.slides = slideList;
        // The span is copied into a vector of its own, so a message can still be read after the
        // call that sent it. Returning true reports every send as successful.
        s.send = [this](std::span<const uint8_t> m) {
            sent.emplace_back(m.begin(), m.end());
            return true;
        };
        // The tile sizes follow from this height. A media tile is (230 - 24) / 2 = 103 high so
        // that two fit above each other, and a web tile takes the full 230.
        s.bottomHeight = [] { return 230; };
        owner = std::make_unique<TControlerOwner>(std::move(s));
        window.show();
    }
    // As the dispatch does: the entries, then a clear of each kind without one.
    void push(const std::vector<RPlayerEntry>& entries) {
        // The entries go in before the clears, and a kind is cleared only when no entry carries
        // it. A push of one web entry therefore clears media and slides, and an empty push clears
        // all three lists.
        owner->Players(entries);
        for (uint16_t kind : {kComponentMediaPlayer, kComponentWebPlayer, kComponentOfficePlayer}) {
            bool held = false;
            for (const auto& e : entries) held |= e.Component_u16 == kind;
            if (!held) owner->ClearControllers(kind);
        }
    }

    // Members are destroyed in reverse order, so the owner goes before the window, which then
    // deletes the lists as its children. Moving the window below the owner would leave the owner
    // holding pointers to deleted lists.
    QWidget window;
    TMediaPlayControlerListView* mediaList;
    TWEBControlerListView* webList;
    TPPTControlerListView* slideList;
    std::unique_ptr<TControlerOwner> owner;
    std::vector<std::vector<uint8_t>> sent;
};

TEST(ControlerList, SamePlayersKeepTilesIdentitiesSelectionAndThumbnails) {
    Lists rig;
    rig.push({media(11, 1), media(12, 2), web(21, 3), slides(31, 4)});
    ASSERT_EQ(rig.mediaList->ItemCount_n32p(), 2);
    auto* first = rig.mediaList->Item(0);
    auto* second = rig.mediaList->Item(1);
    // Identity 0 means that a tile has none, so a live tile needs a nonzero one, and no two tiles
    // may share it.
    const uint64_t id0 = first->ID_u64p(), id1 = second->ID_u64p();
    EXPECT_NE(id0, 0u);
    EXPECT_NE(id0, id1);
    rig.mediaList->SetItemIndex_n32p(1);
    QImage thumb(16, 9, QImage::Format_RGB32);
    thumb.fill(0x123456);
    second->ShowThumbnail(thumb);

    rig.push({media(11, 1), media(12, 2), web(21, 3), slides(31, 4)});
    ASSERT_EQ(rig.mediaList->ItemCount_n32p(), 2);
    // Comparing pointers proves that the tiles were kept, not rebuilt with equal contents.
    EXPECT_EQ(rig.mediaList->Item(0), first);
    EXPECT_EQ(rig.mediaList->Item(1), second);
    EXPECT_EQ(first->ID_u64p(), id0);
    EXPECT_EQ(second->ID_u64p(), id1);
    EXPECT_EQ(rig.mediaList->ItemIndex_n32p(), 1);
    EXPECT_TRUE(second->Selected_b8p());
    // The expected value is read back from the thumbnail because pixel() on an RGB32 image returns
    // an opaque alpha, so it would not equal the plain 0x123456 used to fill it.
    EXPECT_EQ(second->Thumbnail_tp()->Picture().pixel(0, 0), thumb.pixel(0, 0));
    EXPECT_EQ(rig.webList->ItemCount_n32p(), 1);
    EXPECT_EQ(rig.slideList->ItemCount_n32p(), 1);
    EXPECT_TRUE(rig.sent.empty()) << "a push sends nothing back";

    // Without media players the media list empties; the others stay.
    rig.push({web(21, 3), slides(31, 4)});
    EXPECT_EQ(rig.mediaList->ItemCount_n32p(), 0);
    // Removed tiles are pooled, not deleted, which is why `first` may still be read on the next
    // line.
    EXPECT_EQ(rig.mediaList->IdleCount(), 2);
    EXPECT_EQ(first->ID_u64p(), 0u) << "an idle tile has no identity";
    EXPECT_EQ(rig.mediaList->ItemIndex_n32p(), -1);
    EXPECT_EQ(rig.webList->ItemCount_n32p(), 1);

    // A new player reuses a pooled tile under a fresh identity.
    rig.push({media(13, 5)});
    ASSERT_EQ(rig.mediaList->ItemCount_n32p(), 1);
    EXPECT_TRUE(rig.mediaList->Item(0) == first || rig.mediaList->Item(0) == second);
    EXPECT_NE(rig.mediaList->Item(0)->ID_u64p(), id0);
    EXPECT_NE(rig.mediaList->Item(0)->ID_u64p(), id1);
    // Two tiles were idle and one was taken out again, which leaves one.
    EXPECT_EQ(rig.mediaList->IdleCount(), 1);
    EXPECT_EQ(rig.webList->ItemCount_n32p(), 0);
    EXPECT_EQ(rig.slideList->ItemCount_n32p(), 0);
}

TEST(ControlerList, PushedListDropsOnlyTheTilesItNoLongerHolds) {
    Lists rig;
    rig.push({media(11, 1), media(12, 2), media(13, 3)});
    // Player 13 stands at index 2. Once player 12 is gone it moves to index 1, and the selection
    // has to follow the tile and not the number.
    auto* kept = rig.mediaList->Item(2);
    rig.mediaList->SetItemIndex_n32p(2);
    rig.push({media(11, 1), media(13, 3)});
    ASSERT_EQ(rig.mediaList->ItemCount_n32p(), 2);
    EXPECT_EQ(rig.mediaList->Item(1), kept);
    EXPECT_EQ(rig.mediaList->ItemIndex_n32p(), 1) << "the selection stays on its tile";
    // Another player in the same viewer is another tile.
    rig.push({media(11, 1), media(99, 3)});
    EXPECT_EQ(rig.mediaList->Get_ViewItem_ByViewer(3, 13), nullptr);
    EXPECT_NE(rig.mediaList->Get_ViewItem_ByViewer(3, 99), nullptr);
    EXPECT_EQ(rig.mediaList->ItemIndex_n32p(), -1);
}

// One deletion on a list of four web tiles, given as indexes. In {2, 0, 1} tile 2 is selected and
// tile 0 deleted, so the selected tile slides down to index 1. Deleting the selected tile itself
// gives -1.
struct DeleteCase {
    int32_t selected;
    int32_t deleted;
    int32_t expectedIndex;  // of the same tile, -1 none
};
class ControlerListDelete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(ControlerListDelete, SelectionStaysOnItsTile) {
    const auto c = GetParam();
    Lists rig;
    rig.push({web(1, 1), web(2, 2), web(3, 3), web(4, 4)});
    rig.webList->SetItemIndex_n32p(c.selected);
    TControlerItem* selected = rig.webList->Selected();
    rig.webList->Del_ViewItem(c.deleted);
    EXPECT_EQ(rig.webList->ItemIndex_n32p(), c.expectedIndex);
    if (c.expectedIndex >= 0) {
        EXPECT_EQ(rig.webList->Selected(), selected);
        EXPECT_TRUE(selected->Selected_b8p());
    }
    // Each tile stores its own index, so a deletion must renumber those behind it. A stale number
    // would make later calls by index hit the wrong tile.
    for (int32_t i = 0; i < rig.webList->ItemCount_n32p(); ++i) EXPECT_EQ(rig.webList->Item(i)->Index_n32p(), i);
}
INSTANTIATE_TEST_SUITE_P(Cases, ControlerListDelete,
                         ::testing::Values(DeleteCase{1, 1, -1}, DeleteCase{2, 0, 1}, DeleteCase{0, 3, 0},
                                           DeleteCase{3, 4, 3},   // outside: nothing
                                           DeleteCase{3, -1, 3}));

TEST(ControlerList, DeleteByIdentityIgnoresNoneAndAll) {
    Lists rig;
    rig.push({media(11, 1), media(12, 2)});
    const uint64_t id = rig.mediaList->Item(1)->ID_u64p();
    // All ones is no wildcard here, unlike in the lookup by viewer. The third value differs from a
    // live identity in one bit, so only an exact match may delete.
    for (uint64_t none : {uint64_t(0), ~uint64_t(0), id ^ 1}) rig.mediaList->Del_ViewItemByID(none);
    EXPECT_EQ(rig.mediaList->ItemCount_n32p(), 2);
    // The owner removes by the tile's identity, not by player handle, so player 11 remains.
    rig.owner->PlayerClosed(id);
    ASSERT_EQ(rig.mediaList->ItemCount_n32p(), 1);
    EXPECT_EQ(rig.mediaList->Item(0)->PlayerHWND_u64p(), 11u);
}

TEST(ControlerList, LookupByViewerAndPlayer) {
    Lists rig;
    // Two players share viewer 1, so only the player handle can tell their tiles apart.
    rig.push({media(11, 1), media(12, 1), slides(31, 4)});
    EXPECT_EQ(rig.mediaList->Get_ViewItem_ByViewer(1, 12)->PlayerHWND_u64p(), 12u);
    EXPECT_EQ(rig.mediaList->Get_ViewItem_ByViewer(1, kAnyPlayer)->PlayerHWND_u64p(), 11u);
    EXPECT_EQ(rig.mediaList->Get_ViewItem_ByViewer(1, 13), nullptr);
    EXPECT_EQ(rig.mediaList->Get_ViewItem_ByViewer(2, kAnyPlayer), nullptr);
    // The slide list matches the viewer alone.
    EXPECT_NE(rig.slideList->Get_ViewItem_ByViewer(4, 77), nullptr);
    const auto tile = slideTileOfViewer(*rig.slideList, 4);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->Titles, (QStringList{"One", "Two"}));
    EXPECT_EQ(tile->CurrentSlide, 1);
    EXPECT_FALSE(slideTileOfViewer(*rig.slideList, 5));
}

TEST(ControlerList, NewMediaTileTakesItsDepotThumbnailOrTheDefault) {
    testsupport::ScratchDir depot;
    std::filesystem::create_directories(depot.path() / "Ext");
    QImage picture(32, 18, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(picture.save(QString::fromStdString((depot.path() / "Ext" / "b.mp4.bmp").string()), "BMP"));
    testsupport::widgetApp();
    QWidget window;
    auto* list = new TMediaPlayControlerListView(&window);
    // Only a media list is given, which is enough because both pushed entries are media. The owner
    // is declared after the window and so is destroyed before the list it drives.
    TControlerOwner owner({list, nullptr, nullptr, {}, [&] { return depot.path(); }, [] { return 230; }, {}});
    owner.Players({media(1, 1, u"C:\\Depot\\Video\\b.mp4"), media(2, 2, u"C:\\Depot\\Video\\none.mp4")});
    ASSERT_EQ(list->ItemCount_n32p(), 2);
    EXPECT_EQ(list->Item(0)->TitleImage_Image_tp()->Picture().pixel(3, 3), qRgb(10, 200, 30));
    const QImage fallback = list->Item(1)->TitleImage_Image_tp()->Picture();
    EXPECT_FALSE(fallback.isNull()) << "the default picture";
    EXPECT_NE(fallback.pixel(3, 3), qRgb(10, 200, 30));
}

TEST(ControlerList, NoParentNoTile) {
    testsupport::widgetApp();
    // Without a parent the list builds no tile and returns null, so callers of Add_ViewItem have
    // to expect that.
    TWEBControlerListView list;
    EXPECT_EQ(list.Add_ViewItem(1, 2, 460, 230), nullptr);
}

TEST(ControlerList, ArrangingTable) {
    Lists rig;
    rig.push({media(1, 1), media(2, 2), media(3, 3), web(1, 1), web(2, 2)});
    auto* m = rig.mediaList;
    // Media tiles fill a column of two before the next one starts. With h = 103 the second tile
    // sits at y = 119 and the third opens a new column at x = 616. The panel is 2 x 608 + 8 = 1224
    // wide.
    const int h = m->Item(0)->height();
    EXPECT_EQ(h, (230 - 24) / 2);
    EXPECT_EQ(m->Item(0)->pos(), QPoint(8, 8));
    EXPECT_EQ(m->Item(1)->pos(), QPoint(8, h + 16));
    EXPECT_EQ(m->Item(2)->pos(), QPoint(600 + 16, 8));
    EXPECT_EQ(m->BG_Panel_tp()->width(), 2 * 608 + 8);
    // Web tiles take one row, so the second stands beside the first at 476 and the panel is 944
    // wide.
    EXPECT_EQ(rig.webList->Item(1)->pos(), QPoint(460 + 16, 8));
    EXPECT_EQ(rig.webList->BG_Panel_tp()->width(), 2 * 468 + 8);
    // In a column the gap shrinks from 8 to 4, so each tile takes 107. The third starts at 2 x 107
    // + 4 = 218 and the panel is 325 high.
    m->SetHorizontalRow_b8p(false);
    EXPECT_EQ(m->Item(2)->pos(), QPoint(4, 2 * (h + 4) + 4));
    EXPECT_EQ(m->BG_Panel_tp()->height(), 3 * (h + 4) + 4);
    rig.push({web(1, 1), web(2, 2)});
    // The general formula would leave the 4 pixels of margin for no tiles; the empty case must
    // give 0.
    EXPECT_EQ(m->BG_Panel_tp()->height(), 0) << "an empty column is 0 high";
}

struct DragCase {
    int32_t tiles;
    int32_t move;
    int32_t expectedLeft;
};
class ControlerListDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(ControlerListDrag, StartsAtFiftyAndStaysInRange) {
    const auto c = GetParam();
    Lists rig;
    std::vector<RPlayerEntry> entries;
    for (int i = 0; i < c.tiles; ++i) entries.push_back(web(uint64_t(i + 1), uint64_t(i + 1)));
    rig.push(entries);
    auto* list = rig.webList;
    const QPoint from(700, 100);
    list->PointerDown(list->Item(0), from);
    // The drag starts only at a distance of 50 and then moves the panel by the whole distance, so
    // -49 gives 0 and -50 gives -50.
    list->PointerMove(list->Item(0), from + QPoint(c.move, 0), true);
    EXPECT_EQ(list->BG_Panel_tp()->x(), c.expectedLeft);
}
// Five tiles: a panel 5 x 468 + 8 = 2348 wide in a 1400 list, travel 948.
INSTANTIATE_TEST_SUITE_P(Cases, ControlerListDrag,
                         ::testing::Values(DragCase{5, -49, 0}, DragCase{5, -50, -50}, DragCase{5, 49, 0},
                                           DragCase{5, 50, 0},  // already at its left end
                                           DragCase{5, -5000, -948},
                                           DragCase{2, -300, 0}));  // narrower than the list: never moves

TEST(ControlerList, DragStepsOfThirtyAfterItStarted) {
    Lists rig;
    std::vector<RPlayerEntry> entries;
    for (int i = 0; i < 5; ++i) entries.push_back(web(uint64_t(i + 1), uint64_t(i + 1)));
    rig.push(entries);
    auto* list = rig.webList;
    std::vector<int32_t> steps;
    list->OnItemMouseMove = [&](TControlerItem*, int32_t step) { steps.push_back(step); };
    list->PointerDown(nullptr, {700, 100});
    list->PointerMove(nullptr, {640, 100}, true);  // starts: -60
    list->PointerMove(nullptr, {611, 100}, true);  // 29: no step
    // The step is measured from where the last one was taken, not from the last move. From 640 to
    // 611 is 29 and does nothing, and one more pixel makes 30. Slow drags therefore add up instead
    // of getting lost.
    list->PointerMove(nullptr, {610, 100}, true);  // 30
    // The pointer is 110 away from the last step, but with the button up it must not pan.
    list->PointerMove(nullptr, {500, 100}, false);  // not held
    EXPECT_EQ(steps, (std::vector<int32_t>{-60, -30}));
    EXPECT_EQ(list->BG_Panel_tp()->x(), -90);
    EXPECT_EQ(list->ItemIndex_n32p(), -1) << "a press beside the tiles selects none";
}

// The pointer as the window system gives it, to the window, which hands
// the moves to the widget that took the press.
void mouseAt(QWidget& window, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    // The button argument names the left button for every event type, while `held` says what is
    // still down, so a release passes NoButton there.
    QMouseEvent e(type, QPointF(at), QPointF(window.mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &e);
}

TEST(ControlerList, ARealDragOnATilePansFromFiftyPixels) {
    Lists rig;
    // The lists lie on top of each other, so without hiding these two the press would land on
    // another list.
    rig.mediaList->hide();
    rig.slideList->hide();
    std::vector<RPlayerEntry> entries;
    for (int i = 0; i < 5; ++i) entries.push_back(web(uint64_t(i + 1), uint64_t(i + 1)));
    rig.push(entries);
    TControlerItem* tile = rig.webList->Item(1);
    // Positions are in window coordinates, which do not shift when the panel moves under the
    // pointer during the drag.
    const QPoint from = tile->mapTo(&rig.window, QPoint(100, 200));  // on the tile's face, below its buttons
    mouseAt(rig.window, QEvent::MouseButtonPress, from, Qt::LeftButton);
    EXPECT_EQ(rig.webList->Selected(), tile) << "the press selects the tile";
    mouseAt(rig.window, QEvent::MouseMove, from - QPoint(49, 0), Qt::LeftButton);
    EXPECT_EQ(rig.webList->BG_Panel_tp()->x(), 0);
    mouseAt(rig.window, QEvent::MouseMove, from - QPoint(50, 0), Qt::LeftButton);
    EXPECT_EQ(rig.webList->BG_Panel_tp()->x(), -50);
    mouseAt(rig.window, QEvent::MouseButtonRelease, from - QPoint(50, 0), Qt::NoButton);
    EXPECT_FALSE(rig.webList->Moving_BGPanel_b8p());
}

TEST(ControlerList, AnUnlockedWebTileIsLockedAgainInThePool) {
    Lists rig;
    rig.push({web(1, 1)});
    TWEBControlerItem* tile = rig.webList->Item(0);
    // Editing shrinks the cover to the edit button and so frees the rest of the tile. Were this
    // state to survive the pool, the next player would start unlocked.
    tile->Lock().SetEditing_b8p(true);
    EXPECT_EQ(tile->Lock().CoverPanel_tp()->geometry(), tile->Lock().Edit_Button_tp()->geometry());
    rig.push({});
    rig.push({web(2, 2)});
    ASSERT_EQ(rig.webList->Item(0), tile) << "the pooled tile is reused";
    EXPECT_FALSE(tile->Lock().Editing_b8p());
    EXPECT_EQ(tile->Lock().CoverPanel_tp()->geometry(), tile->rect()) << "the cover is over the whole tile again";
}

TEST(ControlerList, WheelStepsClampedInRowsAndColumn) {
    Lists rig;
    std::vector<RPlayerEntry> entries;
    for (int i = 0; i < 5; ++i) entries.push_back(web(uint64_t(i + 1), uint64_t(i + 1)));
    rig.push(entries);
    auto* list = rig.webList;
    list->WheelTurn(nullptr, -120);
    EXPECT_EQ(list->BG_Panel_tp()->x(), -30);
    list->WheelTurn(nullptr, 120);
    // The first turn back already reaches 0, and the second would give 30 without the clamp.
    list->WheelTurn(nullptr, 120);
    EXPECT_EQ(list->BG_Panel_tp()->x(), 0);
    list->SetHorizontalRow_b8p(false);  // 5 x 234 + 4 = 1174 high in 260: travel 914
    list->WheelTurn(nullptr, -120);
    EXPECT_EQ(list->BG_Panel_tp()->y(), -25);
    // A notch is 25 in a column and 30 in a row. A hundred of them ask for 2500, far beyond the
    // travel, so the panel must stop at 260 - 1174 = -914.
    for (int i = 0; i < 100; ++i) list->WheelTurn(nullptr, -120);
    EXPECT_EQ(list->BG_Panel_tp()->y(), -914);
}

}  // namespace
