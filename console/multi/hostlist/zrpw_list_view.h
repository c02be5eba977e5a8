#pragma once
// The console's host list: a strip of host tiles running from left to right,
// panned sideways by a pointer or the wheel when it is wider than the view.
// A vertical pull on a tile drags it (onto the wall mirror, say); a sideways
// pull pans the strip and locks the tile under the pointer until the
// gesture ends, so that a tile deleted meanwhile waits in the program's
// graveyard for its unlock. Main thread only.
#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "console/controls/scroll_box.h"
#include "console/multi/zrpw_info.h"

class QDragMoveEvent;
class QDropEvent;
class QMouseEvent;
class QWheelEvent;
class TLanguageManager;

namespace panel {
class TButton;
class TPanel;
}  // namespace panel

namespace console {

class TZRPWViewItem;

class TZRPWListView : public TScrollBox {
public:
    static constexpr int32_t kItemWidth = 478;
    static constexpr int32_t kItemHeight = 240;
    static constexpr int32_t kItemGap = 8;
    static constexpr int32_t kItemTop = 4;
    static constexpr int32_t kItemCut = 10;
    static constexpr int32_t kDragDistance = 30;  // vertical, exceeded
    static constexpr int32_t kPanStart = 50;      // along X, reached
    static constexpr int32_t kPanStep = 30;
    static constexpr int32_t kWheelStep = 30;

    // Item is null when the view itself is the sender.
    using NotifyEvent = std::function<void(TZRPWViewItem* Item)>;
    using MouseEvent = std::function<void(TZRPWViewItem* Item, QMouseEvent& event, int32_t X)>;
    using WheelEvent = std::function<void(TZRPWViewItem* Item, QWheelEvent& event)>;
    using DragOverEvent = std::function<bool(TZRPWViewItem& Item, QDragMoveEvent& event)>;
    using DragDropEvent = std::function<void(TZRPWViewItem& Item, QDropEvent& event)>;
    using SelectItemEvent = std::function<void(TZRPWListView& Sender, TZRPWViewItem* Item, bool Selected)>;
    using ButtonClickEvent = std::function<void(panel::TButton& Sender, TZRPWViewItem& Item)>;

    explicit TZRPWListView(QWidget* Owner_ti = nullptr, const TLanguageManager* language = nullptr);
    ~TZRPWListView() override;

    TZRPWViewItem* Add_ViewItem(int32_t ItemWidth_n32i = kItemWidth, int32_t ItemHeight_n32i = kItemHeight);
    void Del_ViewItem(int32_t Index_n32i);  // out of range: nothing
    void Del_ViewItemByID(uint64_t ID_u64i);
    void Clear_ViewItem();

    TZRPWViewItem* FindItem(const PZRPWInfo& ZRPWInfo_pri) const;
    TZRPWViewItem* Get_ZRPWViewItem(int32_t Index_n32i) const;
    void ShowObjectCaption(const TLanguageManager* language);

    int32_t ItemCount_n32p() const { return static_cast<int32_t>(List_ViewItem_tm.size()); }
    int32_t ItemIndex_n32p() const { return SelectedItem_n32m; }
    void SetItemIndex_n32p(int32_t index);
    TZRPWViewItem* Selected() const { return Get_ZRPWViewItem(SelectedItem_n32m); }
    bool CanDragItem_b8p() const { return CanDragItem_b8m; }
    void SetCanDragItem_b8p(bool on) { CanDragItem_b8m = on; }
    bool Moving_BGPanel_b8p() const { return Moving_BGPanel_b8m; }
    panel::TPanel* BG_Panel_tp() const { return BG_Panel_tm; }

    // One wheel step; false (not consumed) when the strip fits the view.
    bool MouseWheelStep(int32_t delta);

    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    MouseEvent OnMouseDown;
    MouseEvent OnMouseUp;
    MouseEvent OnMouseMove;
    NotifyEvent OnMouseEnter;
    NotifyEvent OnMouseLeave;
    DragOverEvent OnDragOver;
    DragDropEvent OnDragDrop;
    WheelEvent OnMouseWheel;
    NotifyEvent OnResize;
    SelectItemEvent OnSelectItemEvent;
    ButtonClickEvent OnButtonClick;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    using PItem = std::shared_ptr<TZRPWViewItem>;

    void wire(TZRPWViewItem& item);
    // A retired tile may still get events while it waits: they reach no list.
    static void unwire(TZRPWViewItem& item);
    void itemMouseDown(TZRPWViewItem* item, QMouseEvent& event);
    void itemMouseUp(TZRPWViewItem* item, QMouseEvent& event);
    void itemMouseMove(TZRPWViewItem* item, QMouseEvent& event);
    // One pan step for the pointer at global x; the step's dx, 0 for none.
    int32_t pan(int32_t globalX, TZRPWViewItem* item);
    void endPan();
    void placeItems();
    void clampStrip();
    bool wheel(TZRPWViewItem* item, QWheelEvent& event);
    int32_t viewWidth() const;
    int32_t FindItemIndex(const TZRPWViewItem* item) const;

    std::vector<PItem> List_ViewItem_tm;
    panel::TPanel* BG_Panel_tm;
    const TLanguageManager* language_;
    int32_t SelectedItem_n32m = -1;
    bool CanDragItem_b8m = true;
    bool Moving_BGPanel_b8m = false;
    QPoint MousePoint_rm;
    std::weak_ptr<TZRPWViewItem> panLocked_;
};

}  // namespace console
