#include "host/panel/pages/viewer_cycle_list_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include "host/panel/kit/drag_start.h"

namespace panel {

TViewerCycleListView::TViewerCycleListView(QWidget* owner, const TLanguageManager* language)
    : QScrollArea(owner), language_(language), content_(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setWidget(content_);
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(24);
    setFont(f);
    SetDisplayDragImage(this);
}

TViewerCycleListView::~TViewerCycleListView() { Clear_ViewItem(); }

TViewerCycleItem* TViewerCycleListView::Add_ViewItem(int32_t width, int32_t height) {
    std::lock_guard lock(CS_tm);
    if (parentWidget() == nullptr) return nullptr;
    auto* item = new TViewerCycleItem(content_, width, height, language_);
    item->SetColor(ItemColor_n32m);
    item->SetCanDrag_b8p(CanDragItem_b8m);
    const int top = List_ViewItem_tm.empty() ? 0 : List_ViewItem_tm.back()->geometry().bottom() + 1 + kGap;
    item->move(0, top);
    item->SetIndex_n32p(static_cast<int32_t>(List_ViewItem_tm.size()));
    List_ViewItem_tm.push_back(item);
    route(*item);
    item->show();
    restack(List_ViewItem_tm.size() - 1);
    return item;
}

void TViewerCycleListView::route(TViewerCycleItem& item) {
    item.OnClick = [this](TViewerCycleItem& s) {
        if (OnItemClick) OnItemClick(s);
    };
    item.OnDblClick = [this](TViewerCycleItem& s) {
        if (OnItemDblClick) OnItemDblClick(s);
    };
    item.OnMouseDown = [this](TViewerCycleItem& s, QMouseEvent& e) {
        SetItemIndex_n32p(s.Index_n32p());
        pressed(e, s.MouseDownPoint_rp(), true);
        if (OnItemMouseDown) OnItemMouseDown(s, e);
    };
    item.OnMouseUp = [this](TViewerCycleItem& s, QMouseEvent& e) {
        released();
        if (OnItemMouseUp) OnItemMouseUp(s, e);
    };
    item.OnMouseMove = [this](TViewerCycleItem&, QMouseEvent& e) { moved(e); };
    item.OnMouseEnter = [this](TViewerCycleItem& s) {
        hovered_ = &s;
        recolour();
        if (OnItemMouseEnter) OnItemMouseEnter(s);
    };
    item.OnMouseLeave = [this](TViewerCycleItem& s) {
        if (hovered_ == &s) hovered_ = nullptr;
        recolour();
        if (OnItemMouseLeave) OnItemMouseLeave(s);
    };
    item.OnDragOver = [this](TViewerCycleItem& s, QWidget* source, bool& accept) {
        if (onDragOver_) onDragOver_(s, source, accept);
    };
    item.OnDragDrop = [this](TViewerCycleItem& s, QWidget* source) {
        if (onDragDrop_) onDragDrop_(s, source);
    };
}

void TViewerCycleListView::restack(size_t from) {
    for (size_t k = from; k < List_ViewItem_tm.size(); ++k) {
        const int top = k == 0 ? 0 : List_ViewItem_tm[k - 1]->geometry().bottom() + 1 + kGap;
        List_ViewItem_tm[k]->move(0, top);
    }
    int right = viewport()->width(), bottom = 0;
    for (const TViewerCycleItem* t : List_ViewItem_tm) {
        right = std::max(right, t->geometry().right() + 1);
        bottom = std::max(bottom, t->geometry().bottom() + 1);
    }
    content_->resize(right, bottom);
}

bool TViewerCycleListView::Del_ViewItem(int32_t index) {
    std::lock_guard lock(CS_tm);
    TViewerCycleItem* target = Get_ViewItem(index);
    if (target == nullptr) return false;
    const TViewerCycleItem* selected = Selected();
    List_ViewItem_tm.erase(List_ViewItem_tm.begin() + index);
    SelectedItem_n32m = -1;
    for (size_t k = 0; k < List_ViewItem_tm.size(); ++k) {
        List_ViewItem_tm[k]->SetIndex_n32p(static_cast<int32_t>(k));
        if (List_ViewItem_tm[k] == selected) SelectedItem_n32m = static_cast<int32_t>(k);
    }
    if (hovered_ == target) hovered_ = nullptr;
    target->setParent(nullptr);
    delete target;
    restack(static_cast<size_t>(index));
    return true;
}

void TViewerCycleListView::Clear_ViewItem() {
    SelectedItem_n32m = -1;
    hovered_ = nullptr;
    std::vector<TViewerCycleItem*> removed;
    removed.swap(List_ViewItem_tm);
    for (TViewerCycleItem* t : removed) {
        t->setParent(nullptr);
        delete t;
    }
    content_->resize(viewport()->width(), 0);
}

TViewerCycleItem* TViewerCycleListView::Get_ViewItem(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= List_ViewItem_tm.size()) return nullptr;
    return List_ViewItem_tm[static_cast<size_t>(index)];
}

void TViewerCycleListView::SetItemIndex_n32p(int32_t index) {
    std::lock_guard lock(CS_tm);
    if (index == SelectedItem_n32m || index >= ItemCount_n32p()) return;
    SelectedItem_n32m = index < 0 ? -1 : index;
    recolour();
}

void TViewerCycleListView::recolour() {
    for (size_t k = 0; k < List_ViewItem_tm.size(); ++k) {
        TViewerCycleItem* t = List_ViewItem_tm[k];
        const int32_t c = static_cast<int32_t>(k) == SelectedItem_n32m ? ItemSelectedColor_n32m
                          : t == hovered_                              ? ItemMouseEnterColor_n32m
                                                                       : ItemColor_n32m;
        if (t->Color() != c) t->SetColor(c);
    }
}

void TViewerCycleListView::SetCanDragItem_b8p(bool on) {
    std::lock_guard lock(CS_tm);
    CanDragItem_b8m = on;
    for (TViewerCycleItem* t : List_ViewItem_tm) t->SetCanDrag_b8p(on);
}

void TViewerCycleListView::SetOnDragOver(DragOverEvent handler) {
    onDragOver_ = std::move(handler);
    takeDrops();
}

void TViewerCycleListView::SetOnDragDrop(DragDropEvent handler) {
    onDragDrop_ = std::move(handler);
    takeDrops();
}

// Drops land on the viewport, which hands them to the list's own handlers.
void TViewerCycleListView::takeDrops() {
    const bool on = onDragOver_ || onDragDrop_;
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
}

void TViewerCycleListView::pressed(QMouseEvent& event, const QPoint& globalAt, bool onItem) {
    if (event.button() != Qt::LeftButton) return;
    leftDown_ = true;
    dragging_ = false;
    if (!onItem && CanDragItem_b8m) MousePoint_rm = globalAt;
}

// The list, not the entry, is what a drag carries: the panel reads the
// selection from it when the drop lands.
void TViewerCycleListView::moved(QMouseEvent& event) {
    if (CanDragItem_b8m && leftDown_ && !dragging_ && (event.buttons() & Qt::LeftButton) && OnStartDraging &&
        OnStartDraging(*this)) {
        const QPoint from = Selected() ? Selected()->MouseDownPoint_rp() : MousePoint_rm;
        const QPoint at = event.globalPosition().toPoint();
        if (std::abs(at.x() - from.x()) > kDragDistance || std::abs(at.y() - from.y()) > kDragDistance) {
            dragging_ = true;
            if (OnStartDrag) OnStartDrag(*this);
            if (DragStarter* starter = dragStarter()) starter->StartDrag(this, false);
        }
    }
    if (OnItemMouseMove) OnItemMouseMove(*this, event);
}

void TViewerCycleListView::released() {
    leftDown_ = false;
    if (!dragging_) return;
    dragging_ = false;
    if (DragStarter* starter = dragStarter()) starter->Finished();
}

void TViewerCycleListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) SetItemIndex_n32p(-1);
    pressed(*event, event->globalPosition().toPoint(), false);
}

void TViewerCycleListView::mouseMoveEvent(QMouseEvent* event) { moved(*event); }

void TViewerCycleListView::mouseReleaseEvent(QMouseEvent*) { released(); }

void TViewerCycleListView::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() > 0) {
        const int delta = event->angleDelta().y();
        if (delta < 0) bar->setValue(std::min(bar->maximum(), bar->value() + TTileBox::kWheelStep));
        else if (delta > 0) bar->setValue(std::max(0, bar->value() - TTileBox::kWheelStep));
    }
    if (OnItemMouseWheel) OnItemMouseWheel(*this, *event);
    event->accept();
}

void TViewerCycleListView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TViewerCycleListView::dragMoveEvent(QDragMoveEvent* event) {
    bool accept = onDragDrop_ != nullptr;
    if (onDragOver_) onDragOver_(*this, dragSourceOf(*event, *this), accept);
    if (accept) event->acceptProposedAction();
    else event->ignore();
}

void TViewerCycleListView::dropEvent(QDropEvent* event) {
    if (!onDragDrop_) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    onDragDrop_(*this, dragSourceOf(*event, *this));
}

}  // namespace panel
