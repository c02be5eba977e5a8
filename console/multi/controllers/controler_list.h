#pragma once
// The controller lists under the live picture (media, web page, slide
// show): tiles shown in a strip that pans by drag and wheel, a pool of idle
// tiles that pushed player lists reuse instead of creating and freeing
// widgets, the update marks of a push, the selection kept on its tile, and
// the thumbnails cut out of each new wall picture. Main thread only.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "console/controls/scroll_box.h"
#include "console/multi/controllers/controler_item.h"

class QMouseEvent;
class QWheelEvent;

namespace panel {
class TPanel;
}

namespace console {

// The list kinds; the numbers are the kind a removal request carries.
enum class EControlerKind : uint8_t { Media = 0, Web = 1, Slides = 2 };

struct RControlerKind {
    EControlerKind kind;
    uint8_t contentKind;                // the viewer's PlayKind_Main_u8 its tiles need
    std::chrono::milliseconds cycle;    // at most one thumbnail pass per cycle
    bool twoRows;                       // the row mode lays tiles out in two rows
    bool roundEdges;                    // thumbnail edges rounded, else truncated
    bool viewerOnly;                    // a tile is found by its viewer alone
};
const RControlerKind& controlerKind(EControlerKind kind);

// Where a mirrored viewer stands: its content kind and its bounds in the
// shown wall picture's coordinates.
struct RViewerPlace {
    uint8_t PlayKind_Main_u8 = 0;
    QRect Bounds;
};
using ViewerLookup = std::function<std::optional<RViewerPlace>(uint64_t viewerId)>;

// The viewer's bounds scaled from the shown picture to the picture's pixels.
QRect scaleToPicture(const QRect& shown, QSize shownSize, QSize pictureSize, bool round);

class TControlerListView : public TScrollBox {
public:
    using ItemEvent = std::function<void(TControlerItem* Item)>;
    using ItemMouseEvent = std::function<void(TControlerItem* Item, QMouseEvent& event)>;
    using ItemMoveEvent = std::function<void(TControlerItem* Item, int32_t step)>;
    using ItemWheelEvent = std::function<void(TControlerItem* Item, int32_t delta)>;

    static constexpr int32_t kDragStart = 50;
    static constexpr int32_t kDragStep = 30;
    static constexpr int32_t kWheelRowStep = 30;
    static constexpr int32_t kWheelColumnStep = 25;

    ~TControlerListView() override;

    const RControlerKind& Kind() const { return kind_; }

    // Null without a parent.
    TControlerItem* Add_ViewItem(uint64_t ViewerID_u64i, uint64_t PlayerHWND_u64i, int32_t ItemWidth_n32i,
                                 int32_t ItemHeight_n32i);
    void Del_ViewItem(int32_t Index_n32i);       // outside the list: nothing
    void Del_ViewItemByID(uint64_t ID_u64i);     // 0, all ones and unknown: nothing
    void Clear_ViewItem();
    TControlerItem* Get_ViewItem(uint64_t ID_u64i) const;
    // An all-ones player window (and the slide list always) matches the viewer alone.
    TControlerItem* Get_ViewItem_ByViewer(uint64_t ViewerID_u64i, uint64_t PlayerHWND_u64i) const;
    TControlerItem* Item(int32_t index) const;
    void BeginUpdate();
    void EndUpdate();

    int32_t ItemCount_n32p() const { return int32_t(List_ViewItem_tm.size()); }
    int32_t IdleCount() const { return int32_t(List_ViewItem_Idle_tm.size()); }
    int32_t ItemIndex_n32p() const { return SelectedItem_n32m; }
    void SetItemIndex_n32p(int32_t index);
    TControlerItem* Selected() const { return Item(SelectedItem_n32m); }
    bool HorizontalRow_b8p() const { return HorizontalRow_b8m; }
    void SetHorizontalRow_b8p(bool on);
    panel::TPanel* BG_Panel_tp() const { return BG_Panel_tm; }
    bool Moving_BGPanel_b8p() const { return Moving_BGPanel_b8m; }

    // The pointer on a tile (null: on the strip), in screen points.
    void PointerDown(TControlerItem* item, QPoint screen);
    void PointerMove(TControlerItem* item, QPoint screen, bool held);
    void PointerUp(TControlerItem* item);
    void WheelTurn(TControlerItem* item, int32_t delta);

    // One thumbnail pass over a new wall picture, shown at shownSize: at most
    // once per the kind's cycle and only while pageShown and the list is
    // visible. A tile whose viewer is gone or plays another kind of content
    // goes. False when no pass ran.
    bool CutThumbnails(const QImage& picture, QSize shownSize, bool pageShown, const ViewerLookup& viewers,
                       std::chrono::steady_clock::time_point now);
    uint64_t ThumbnailPasses() const { return passes_; }
    uint64_t HiddenSkips() const { return hiddenSkips_; }

    ItemEvent OnItemClick;
    ItemEvent OnItemDblClick;
    ItemMouseEvent OnItemMouseDown;
    ItemMouseEvent OnItemMouseUp;
    ItemMoveEvent OnItemMouseMove;
    ItemEvent OnItemMouseEnter;
    ItemEvent OnItemMouseLeave;
    ItemWheelEvent OnItemMouseWheel;
    std::function<void(TControlerListView&)> OnResize_fm;

protected:
    TControlerListView(EControlerKind kind, QWidget* Owner_ti);
    // A new tile of the list's kind, without parent.
    virtual TControlerItem* createItem(QWidget* parent) = 0;
    // The kind's own wiring of a tile it shows (commands, say).
    virtual void wireItem(TControlerItem&) {}

    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void wire(TControlerItem& item);
    void toIdle(TControlerItem* item);
    // Runs a removal that keeps the selection on its tile (none when it went).
    void removeWhere(const std::function<bool(TControlerItem&)>& gone);
    void arrange();
    void sizePanel();
    void clampPanel();
    int32_t panelTravel() const;  // how far the strip can move (0: it fits)
    int32_t indexOf(const TControlerItem* item) const;

    RControlerKind kind_;
    std::vector<TControlerItem*> List_ViewItem_tm;
    std::vector<TControlerItem*> List_ViewItem_Idle_tm;
    panel::TPanel* BG_Panel_tm;
    int32_t SelectedItem_n32m = -1;
    bool Moving_BGPanel_b8m = false;
    QPoint MousePoint_rm;
    bool HorizontalRow_b8m = true;
    std::optional<std::chrono::steady_clock::time_point> lastPass_;
    uint64_t passes_ = 0;
    uint64_t hiddenSkips_ = 0;
};

// The list of one tile kind, handing out tiles of that kind.
template <class Tile, EControlerKind K>
class TControlerListOf : public TControlerListView {
public:
    explicit TControlerListOf(QWidget* Owner_ti = nullptr) : TControlerListView(K, Owner_ti) {}
    Tile* Add_ViewItem(uint64_t viewer, uint64_t hwnd, int32_t w, int32_t h) {
        return static_cast<Tile*>(TControlerListView::Add_ViewItem(viewer, hwnd, w, h));
    }
    Tile* Get_ViewItem(uint64_t id) const { return static_cast<Tile*>(TControlerListView::Get_ViewItem(id)); }
    Tile* Get_ViewItem_ByViewer(uint64_t viewer, uint64_t hwnd) const {
        return static_cast<Tile*>(TControlerListView::Get_ViewItem_ByViewer(viewer, hwnd));
    }
    Tile* Item(int32_t index) const { return static_cast<Tile*>(TControlerListView::Item(index)); }
    Tile* Selected() const { return static_cast<Tile*>(TControlerListView::Selected()); }

protected:
    TControlerItem* createItem(QWidget* parent) override { return new Tile(parent); }
};

}  // namespace console
