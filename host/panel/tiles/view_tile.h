#pragma once
// What every tile of the panel's source lists shares: its place in its list,
// its lock (tile_graveyard.h), the drag it starts after more than 10 pixels of
// movement with the left button held, and the mouse events it hands to its
// list. The children of a tile that only show something let the mouse through
// to the tile, so a click anywhere on it is a click on the tile.
#include <algorithm>
#include <QPoint>

#include <cstdint>
#include <functional>

#include "host/panel/kit/panel.h"
#include "host/panel/tiles/tile_graveyard.h"

class QMouseEvent;
class QWheelEvent;

namespace panel {

class TViewTile : public TPanel, public TileLock {
public:
    using ItemEvent = std::function<void(TViewTile& Sender)>;
    using ItemMouseEvent = std::function<void(TViewTile& Sender, QMouseEvent& event)>;
    using ItemWheelEvent = std::function<void(TViewTile& Sender, QWheelEvent& event)>;
    static constexpr int kDragDistance = 10;

    explicit TViewTile(QWidget* owner);

    int32_t Index_n32p() const { return Index_n32m; }
    void SetIndex_n32p(int32_t index) { Index_n32m = index; }
    uint32_t Content_u32p() const { return Content_u32m; }
    void SetContent_u32p(uint32_t content) { Content_u32m = content; }
    bool CanDrag_b8p() const { return CanDrag_b8m; }
    void SetCanDrag_b8p(bool on) { CanDrag_b8m = on; }
    bool Dragging() const { return dragging_; }
    // What the list matches by name (Del_ViewItem by name).
    virtual QString NameKey() const = 0;
    // Set by its list as it lets the tile go, before hiding it (which ends an
    // edit in its controls): from then on the list's handlers on the tile's
    // controls do nothing, the list being maybe half destroyed or gone.
    bool Retired_b8p() const { return retired_; }
    void MarkRetired() { retired_ = true; }

    // The list's hooks; the owner's own events come after them.
    ItemEvent OnItemClick, OnItemDblClick, OnItemMouseEnter, OnItemMouseLeave;
    ItemMouseEvent OnItemMouseDown, OnItemMouseUp, OnItemMouseMove;
    ItemWheelEvent OnItemMouseWheel;
    int32_t Tag_n32c = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    int32_t Index_n32m = 0;
    uint32_t Content_u32m = 0;
    bool CanDrag_b8m = false;
    QPoint MousePoint_rm;

private:
    bool leftDown_ = false;
    bool dragging_ = false;
    bool retired_ = false;
};

// Makes a child show-only: the mouse goes through it to the tile.
template <class W>
W* passiveChild(W* w) {
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

// The list tiles with a 4:3 picture at the left and two lines beside it.
inline void layOutPictureTile(const QWidget& tile, QWidget& picture, QWidget& upper, QWidget& lower) {
    const int h = std::max(0, tile.height() - 8);
    const int w = h * 4 / 3;
    picture.setGeometry(4, 4, w, h);
    const int left = 4 + w + 8;
    const int textWidth = std::max(0, tile.width() - left - 4);
    upper.setGeometry(left, 4, textWidth, h / 2);
    lower.setGeometry(left, 4 + h / 2, textWidth, h - h / 2);
}

}  // namespace panel
