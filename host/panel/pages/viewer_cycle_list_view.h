#pragma once
// The stacked list of cycle-team entries: entries 2 pixels apart from the
// top left, one selection, coloured by state. Unlike the source lists its
// entries hold no worker's picture, so a removed entry is freed at once. A drag
// starts from the list (the panel builds what it carries) only when
// OnStartDraging agrees; drops reach the owner per entry, and on the empty
// part of the list with the list as the sender.
#include <QPoint>
#include <QScrollArea>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "host/panel/pages/viewer_cycle_item.h"
#include "host/panel/tiles/tile_box.h"

class TLanguageManager;

namespace panel {

class TViewerCycleListView : public QScrollArea {
public:
    using ItemEvent = std::function<void(QWidget& Sender)>;
    using MouseEvent = std::function<void(QWidget& Sender, QMouseEvent& event)>;
    using WheelEvent = std::function<void(QWidget& Sender, QWheelEvent& event)>;
    // Sender: the entry dropped on, or the list for its empty part.
    using DragOverEvent = std::function<void(QWidget& Sender, QWidget* Source, bool& Accept)>;
    using DragDropEvent = std::function<void(QWidget& Sender, QWidget* Source)>;
    using StartDragingEvent = std::function<bool(TViewerCycleListView& Sender)>;
    using StartDragEvent = std::function<void(TViewerCycleListView& Sender)>;
    static constexpr int kDragDistance = 10;
    static constexpr int kGap = 2;

    explicit TViewerCycleListView(QWidget* owner = nullptr, const TLanguageManager* language = nullptr);
    ~TViewerCycleListView() override;

    // Null when the list has no parent.
    TViewerCycleItem* Add_ViewItem(int32_t ItemWidth_n32i, int32_t ItemHeight_n32i);
    bool Del_ViewItem(int32_t Index_n32i);
    void Clear_ViewItem();
    TViewerCycleItem* Get_ViewItem(int32_t Index_n32i) const;
    int32_t ItemCount_n32p() const { return static_cast<int32_t>(List_ViewItem_tm.size()); }
    int32_t ItemIndex_n32p() const { return SelectedItem_n32m; }
    void SetItemIndex_n32p(int32_t index);
    TViewerCycleItem* Selected() const { return Get_ViewItem(SelectedItem_n32m); }
    bool CanDragItem_b8p() const { return CanDragItem_b8m; }
    void SetCanDragItem_b8p(bool on);
    void SetItemColor_n32p(int32_t c) { ItemColor_n32m = c; }
    void SetItemSelectedColor_n32p(int32_t c) { ItemSelectedColor_n32m = c; }
    void SetItemMouseEnterColor_n32p(int32_t c) { ItemMouseEnterColor_n32m = c; }
    int32_t ItemColor_n32p() const { return ItemColor_n32m; }
    int32_t ItemSelectedColor_n32p() const { return ItemSelectedColor_n32m; }
    // Assigning a handler also takes drops on the empty part of the list.
    void SetOnDragOver(DragOverEvent handler);
    void SetOnDragDrop(DragDropEvent handler);
    bool Dragging() const { return dragging_; }
    QWidget* Content() const { return content_; }

    ItemEvent OnItemClick, OnItemDblClick, OnItemMouseEnter, OnItemMouseLeave;
    MouseEvent OnItemMouseDown, OnItemMouseUp, OnItemMouseMove;
    WheelEvent OnItemMouseWheel;
    StartDragingEvent OnStartDraging;
    StartDragEvent OnStartDrag;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void route(TViewerCycleItem& item);
    void restack(size_t from);
    void takeDrops();
    void recolour();
    void pressed(QMouseEvent& event, const QPoint& globalAt, bool onItem);
    void moved(QMouseEvent& event);
    void released();

    const TLanguageManager* language_;
    QWidget* content_;
    mutable std::recursive_mutex CS_tm;  // guards List_ViewItem_tm and SelectedItem_n32m
    std::vector<TViewerCycleItem*> List_ViewItem_tm;  // children of content_
    int32_t SelectedItem_n32m = -1;
    int32_t ItemColor_n32m = kClBtnFace;
    int32_t ItemSelectedColor_n32m = kClBtnFace;
    int32_t ItemMouseEnterColor_n32m = kClBtnFace;
    QPoint MousePoint_rm;
    bool CanDragItem_b8m = true;
    bool leftDown_ = false;
    bool dragging_ = false;
    TViewerCycleItem* hovered_ = nullptr;
    DragOverEvent onDragOver_;
    DragDropEvent onDragDrop_;
};

}  // namespace panel
