/*
 * Keeps shared references to tiles in a scroll area, with the index of the selected one. A tile
 * enters through adopt, which routes its mouse events to the box and places it, and leaves through
 * removeWhere or Clear_ViewItem, which pass it to the graveyard. The index stored in a tile equals
 * its position in the list, so a removal renumbers the tiles that stay. The lock is recursive
 * because methods that hold it call others that take it again, as SetItemIndex_n32p does with
 * TileAt.
 */
#include "host/panel/tiles/tile_box.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "host/panel/kit/drag_start.h"

namespace panel {

TTileBox::TTileBox(QWidget* owner) : QScrollArea(owner), content_(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    // The content keeps the size that adopt and fitContent give it; the scroll area must not
    // stretch it.
    setWidgetResizable(false);
    setWidget(content_);
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(24);
    setFont(f);
    SetDisplayDragImage(this);
}

// Detaches the tiles from content_ before the base class deletes it. Otherwise a tile a worker
// still holds would be deleted as a child widget and again by its last reference.
TTileBox::~TTileBox() { Clear_ViewItem(); }

int32_t TTileBox::ItemCount_n32p() const {
    std::lock_guard lock(CS_tm);
    return static_cast<int32_t>(List_ViewItem_tm.size());
}

int32_t TTileBox::ItemIndex_n32p() const {
    std::lock_guard lock(CS_tm);
    return SelectedItem_n32m;
}

TViewTile* TTileBox::TileAt(int32_t index) const {
    std::lock_guard lock(CS_tm);
    if (index < 0 || static_cast<size_t>(index) >= List_ViewItem_tm.size()) return nullptr;
    return List_ViewItem_tm[static_cast<size_t>(index)].get();
}

TViewTile* TTileBox::SelectedTile() const { return TileAt(ItemIndex_n32p()); }

std::vector<TTileBox::TilePtr> TTileBox::Snapshot() const {
    std::lock_guard lock(CS_tm);
    return List_ViewItem_tm;
}

// Recolours and switches under the lock, then reports after releasing it, so other threads do not
// wait on the handler. An index of -1 clears the selection: the event then carries the tile that
// lost it, with false.
void TTileBox::SetItemIndex_n32p(int32_t index) {
    TViewTile* reported = nullptr;
    bool selected = false;
    {
        std::lock_guard lock(CS_tm);
        if (index == SelectedItem_n32m || index >= static_cast<int32_t>(List_ViewItem_tm.size())) return;
        TViewTile* old = TileAt(SelectedItem_n32m);
        if (old) old->SetColor(ItemColor_n32m);
        SelectedItem_n32m = index < 0 ? -1 : index;
        if (index >= 0) {
            reported = List_ViewItem_tm[static_cast<size_t>(index)].get();
            reported->SetColor(ItemSelectedColor_n32m);
            selected = true;
        } else {
            reported = old;
        }
    }
    if (OnSelectItemEvent) OnSelectItemEvent(*this, reported, selected);
}

void TTileBox::SetCanDragItem_b8p(bool on) {
    std::lock_guard lock(CS_tm);
    CanDragItem_b8m = on;
    for (const auto& t : List_ViewItem_tm) t->SetCanDrag_b8p(on);
}

int32_t TTileBox::adopt(TilePtr tile) {
    std::lock_guard lock(CS_tm);
    tile->Lock();
    tile->setParent(content_);
    tile->SetColor(ItemColor_n32m);
    tile->SetCanDrag_b8p(CanDragItem_b8m);
    tile->SetContent_u32p(0);
    // Taken before the push, so it is the new tile's position, and the stacked placeTiles moves
    // that tile alone.
    const auto index = static_cast<int32_t>(List_ViewItem_tm.size());
    tile->SetIndex_n32p(index);
    route(*tile);
    List_ViewItem_tm.push_back(tile);
    placeTiles(static_cast<size_t>(index));
    tile->show();
    // Grown by the new tile alone: measuring every tile at each add made
    // loading a long list quadratic.
    const QRect g = tile->geometry();
    content_->resize(std::max({content_->width(), viewport()->width(), g.right() + 1}),
                     std::max(content_->height(), g.bottom() + 1));
    return index;
}

void TTileBox::route(TViewTile& tile) {
    tile.OnItemClick = [this](TViewTile& t) {
        if (OnItemClick) OnItemClick(t);
    };
    tile.OnItemDblClick = [this](TViewTile& t) {
        if (OnItemDblClick) OnItemDblClick(t);
    };
    tile.OnItemMouseDown = [this](TViewTile& t, QMouseEvent& e) {
        // The selection moves first, so the mouse-down handler already finds the pressed tile
        // selected.
        if (t.Index_n32p() != ItemIndex_n32p()) SetItemIndex_n32p(t.Index_n32p());
        if (OnItemMouseDown) OnItemMouseDown(t, e);
    };
    tile.OnItemMouseUp = [this](TViewTile& t, QMouseEvent& e) {
        if (OnItemMouseUp) OnItemMouseUp(t, e);
    };
    tile.OnItemMouseEnter = [this](TViewTile& t) {
        // The selected tile keeps its own colour under the pointer.
        if (t.Index_n32p() != ItemIndex_n32p()) t.SetColor(ItemMouseEnterColor_n32m);
        if (OnItemMouseEnter) OnItemMouseEnter(t);
    };
    tile.OnItemMouseLeave = [this](TViewTile& t) {
        // Worked out afresh, as a press may have selected the tile since the pointer entered.
        t.SetColor(t.Index_n32p() == ItemIndex_n32p() ? ItemSelectedColor_n32m : ItemColor_n32m);
        if (OnItemMouseLeave) OnItemMouseLeave(t);
    };
    tile.OnItemMouseWheel = [this](TViewTile&, QWheelEvent& e) { wheel(e); };
}

void TTileBox::placeTiles(size_t from) {
    for (size_t k = from; k < List_ViewItem_tm.size(); ++k) {
        // QRect::bottom() is the last row inside, hence the + 1; the 2 is the gap. With tiles 100
        // high the first ends at 99 and the second starts at 102. Each place rests on the tile
        // before it, so the loop must run upwards.
        const int top = k == 0 ? 0 : List_ViewItem_tm[k - 1]->geometry().bottom() + 1 + 2;
        List_ViewItem_tm[k]->move(0, top);
    }
}

void TTileBox::fitContent() {
    int right = viewport()->width(), bottom = 0;
    for (const auto& t : List_ViewItem_tm) {
        right = std::max(right, t->geometry().right() + 1);
        bottom = std::max(bottom, t->geometry().bottom() + 1);
    }
    content_->resize(right, bottom);
}

void TTileBox::retire(TilePtr tile) {
    // Read before the move below empties the pointer.
    const TileLock* lock = tile.get();
    tile->MarkRetired();
    // The handlers capture the box, and a retired tile can outlive it, so they are cut here.
    tile->OnItemClick = nullptr;
    tile->OnItemDblClick = nullptr;
    tile->OnItemMouseDown = nullptr;
    tile->OnItemMouseUp = nullptr;
    tile->OnItemMouseEnter = nullptr;
    tile->OnItemMouseLeave = nullptr;
    tile->OnItemMouseWheel = nullptr;
    TileGraveyard::instance().retire(std::move(tile), lock);
}

// Splits the list into kept and removed tiles, then renumbers the kept ones and finds the selected
// tile again by its address. With tile 3 of five selected, removing tile 1 leaves the selection at
// 2 and places tiles from 1 on. When the selected tile itself goes, the selection becomes -1 and
// no select event is sent.
bool TTileBox::removeWhere(const std::function<bool(const TViewTile&)>& match, bool all) {
    std::lock_guard lock(CS_tm);
    const TViewTile* selected = TileAt(SelectedItem_n32m);
    size_t first = List_ViewItem_tm.size();
    std::vector<TilePtr> kept, removed;
    for (size_t k = 0; k < List_ViewItem_tm.size(); ++k) {
        auto& t = List_ViewItem_tm[k];
        if ((all || removed.empty()) && match(*t)) {
            first = std::min(first, k);
            removed.push_back(std::move(t));
        } else {
            kept.push_back(std::move(t));
        }
    }
    // Needed even when nothing matched, because the loop has moved every tile out of the list.
    List_ViewItem_tm = std::move(kept);
    if (removed.empty()) return false;
    SelectedItem_n32m = -1;
    for (size_t k = 0; k < List_ViewItem_tm.size(); ++k) {
        List_ViewItem_tm[k]->SetIndex_n32p(static_cast<int32_t>(k));
        if (List_ViewItem_tm[k].get() == selected) SelectedItem_n32m = static_cast<int32_t>(k);
    }
    for (auto& t : removed) retire(std::move(t));
    placeTiles(first);
    fitContent();
    return true;
}

bool TTileBox::Del_ViewItem(int32_t index) {
    const TViewTile* target = TileAt(index);
    if (!target) return false;
    return removeWhere([target](const TViewTile& t) { return &t == target; }, false);
}

bool TTileBox::Del_ViewItemByName(const QString& name) {
    return removeWhere([&](const TViewTile& t) { return t.NameKey() == name; }, false);
}

bool TTileBox::Del_ViewItemByContent(uint32_t content) {
    return removeWhere([&](const TViewTile& t) { return t.Content_u32p() == content; }, false);
}

// Empties the list in one swap under the lock, so a later Snapshot finds no tiles, and retires
// them after releasing it.
void TTileBox::Clear_ViewItem() {
    std::vector<TilePtr> removed;
    {
        std::lock_guard lock(CS_tm);
        SelectedItem_n32m = -1;
        removed.swap(List_ViewItem_tm);
    }
    for (auto& t : removed) retire(std::move(t));
    fitContent();
}

// Scrolls one fixed step per event, by the sign of the delta and not its size. The handler is told
// even when there is nothing to scroll, and accepting the event keeps it from going on to the
// parent widget.
void TTileBox::wheel(QWheelEvent& event) {
    QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() > 0) {
        const int delta = event.angleDelta().y();
        if (delta < 0) bar->setValue(std::min(bar->maximum(), bar->value() + kWheelStep));
        else if (delta > 0) bar->setValue(std::max(0, bar->value() - kWheelStep));
    }
    if (OnMouseWheel) OnMouseWheel(*this, event);
    event.accept();
}

void TTileBox::wheelEvent(QWheelEvent* event) { wheel(*event); }

}  // namespace panel
