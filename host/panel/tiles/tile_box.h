#pragma once
// The borderless scroll box the source lists share: it keeps its tiles in
// display order under its lock, keeps the selection and colours the tiles by
// state, forwards their mouse events as item events, scrolls 25 pixels a
// wheel notch, and retires removed tiles to the graveyard (tile_graveyard.h),
// so that a worker still holding one never touches freed memory. Workers get
// their references from Snapshot(), never from the list. Where the tiles go
// is the subclass's (stacked, or in rows).
#include <QScrollArea>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "host/panel/tiles/view_tile.h"

namespace panel {

constexpr int32_t kClBtnFace = 0x00F0F0F0;

class TTileBox : public QScrollArea {
public:
    using TilePtr = std::shared_ptr<TViewTile>;
    using ItemEvent = TViewTile::ItemEvent;
    using ItemMouseEvent = TViewTile::ItemMouseEvent;
    using WheelEvent = std::function<void(TTileBox& Sender, QWheelEvent& event)>;
    using SelectEvent = std::function<void(TTileBox& Sender, TViewTile* tile, bool selected)>;
    static constexpr int kWheelStep = 25;

    explicit TTileBox(QWidget* owner = nullptr);
    ~TTileBox() override;  // clears

    int32_t ItemCount_n32p() const;
    int32_t ItemIndex_n32p() const;
    // Ignored when equal to the selection or not below the count.
    void SetItemIndex_n32p(int32_t index);
    TViewTile* SelectedTile() const;
    // Null outside 0 .. count-1.
    TViewTile* TileAt(int32_t index) const;
    // False when nothing was removed.
    bool Del_ViewItem(int32_t index);
    bool Del_ViewItemByName(const QString& name);
    bool Del_ViewItemByContent(uint32_t content);
    void Clear_ViewItem();
    // The tiles as they stand, for a worker to hold.
    std::vector<TilePtr> Snapshot() const;

    int32_t ItemColor_n32p() const { return ItemColor_n32m; }
    void SetItemColor_n32p(int32_t c) { ItemColor_n32m = c; }
    int32_t ItemSelectedColor_n32p() const { return ItemSelectedColor_n32m; }
    void SetItemSelectedColor_n32p(int32_t c) { ItemSelectedColor_n32m = c; }
    int32_t ItemMouseEnterColor_n32p() const { return ItemMouseEnterColor_n32m; }
    void SetItemMouseEnterColor_n32p(int32_t c) { ItemMouseEnterColor_n32m = c; }
    bool CanDragItem_b8p() const { return CanDragItem_b8m; }
    void SetCanDragItem_b8p(bool on);
    QWidget* Content() const { return content_; }

    ItemEvent OnItemClick, OnItemDblClick, OnItemMouseEnter, OnItemMouseLeave;
    ItemMouseEvent OnItemMouseDown, OnItemMouseUp;
    WheelEvent OnMouseWheel;
    SelectEvent OnSelectItemEvent;

protected:
    // Takes a new tile (made on Content()): locked, coloured, routed, shown,
    // last in the list. Returns its index.
    int32_t adopt(TilePtr tile);
    // Puts the tiles from index `from` on in their places: stacked 2 pixels
    // apart here.
    virtual void placeTiles(size_t from);
    // Deletes by predicate, keeping the selection on the same tile.
    bool removeWhere(const std::function<bool(const TViewTile&)>& match, bool all);
    void fitContent();
    void wheelEvent(QWheelEvent* event) override;

    mutable std::recursive_mutex CS_tm;  // guards List_ViewItem_tm and SelectedItem_n32m
    std::vector<TilePtr> List_ViewItem_tm;
    int32_t SelectedItem_n32m = -1;

private:
    void route(TViewTile& tile);
    void retire(TilePtr tile);
    void wheel(QWheelEvent& event);

    QWidget* content_;
    int32_t ItemColor_n32m = kClBtnFace;
    int32_t ItemSelectedColor_n32m = kClBtnFace;
    int32_t ItemMouseEnterColor_n32m = kClBtnFace;
    bool CanDragItem_b8m = false;
};

}  // namespace panel
