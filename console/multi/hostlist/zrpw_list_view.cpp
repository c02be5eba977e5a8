#include "console/multi/hostlist/zrpw_list_view.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include "console/multi/zrpw_view_item.h"
#include "host/panel/kit/panel.h"
#include "host/panel/tiles/tile_graveyard.h"

namespace console {

TZRPWListView::TZRPWListView(QWidget* Owner_ti, const TLanguageManager* language)
    : TScrollBox(Owner_ti), language_(language) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(QFont(QStringLiteral("Tahoma"), 12));
    BG_Panel_tm = new panel::TPanel(viewport());
    BG_Panel_tm->setGeometry(0, 0, 0, height());
    BG_Panel_tm->show();
    // The strip's own gestures pan it, without drag, lock or event.
    BG_Panel_tm->OnMouseDown = [this](panel::TPanel&, QMouseEvent& e) {
        endPan();
        MousePoint_rm = e.globalPosition().toPoint();
    };
    BG_Panel_tm->OnMouseUp = [this](panel::TPanel&, QMouseEvent& e) {
        endPan();
        MousePoint_rm = e.globalPosition().toPoint();
    };
    BG_Panel_tm->OnMouseMove = [this](panel::TPanel&, QMouseEvent& e) {
        if (e.buttons() & Qt::LeftButton) pan(e.globalPosition().toPoint().x(), nullptr);
    };
}

TZRPWListView::~TZRPWListView() { Clear_ViewItem(); }

int32_t TZRPWListView::viewWidth() const { return viewport()->width(); }

TZRPWViewItem* TZRPWListView::Add_ViewItem(int32_t ItemWidth_n32i, int32_t ItemHeight_n32i) {
    auto item = panel::makeTile<TZRPWViewItem>(nullptr, ItemWidth_n32i, ItemHeight_n32i, language_);
    item->Lock();  // no gesture takes it while it is set up
    item->SetParent(BG_Panel_tm);
    item->CutCorner_X_n32p = kItemCut;
    item->CutCorner_Y_n32p = kItemCut;
    item->SetCutCorner_b8p(true);
    item->SetIndex_n32p(ItemCount_n32p());
    List_ViewItem_tm.push_back(item);
    wire(*item);
    placeItems();
    item->show();
    item->Unlock();
    return item.get();
}

void TZRPWListView::wire(TZRPWViewItem& item) {
    item.OnClick_fm = [this](TZRPWViewItem& i) {
        if (OnClick) OnClick(&i);
    };
    item.OnDblClick_fm = [this](TZRPWViewItem& i) {
        if (OnDblClick) OnDblClick(&i);
    };
    item.OnMouseDown_fm = [this](TZRPWViewItem& i, QMouseEvent& e) { itemMouseDown(&i, e); };
    item.OnMouseUp_fm = [this](TZRPWViewItem& i, QMouseEvent& e) { itemMouseUp(&i, e); };
    item.OnMouseMove_fm = [this](TZRPWViewItem& i, QMouseEvent& e) { itemMouseMove(&i, e); };
    item.OnMouseEnter_fm = [this](TZRPWViewItem& i) {
        if (OnMouseEnter) OnMouseEnter(&i);
    };
    item.OnMouseLeave_fm = [this](TZRPWViewItem& i) {
        if (OnMouseLeave) OnMouseLeave(&i);
    };
    item.OnDragOver_fm = [this](TZRPWViewItem& i, QDragMoveEvent& e) { return OnDragOver && OnDragOver(i, e); };
    item.OnDragDrop_fm = [this](TZRPWViewItem& i, QDropEvent& e) {
        if (OnDragDrop) OnDragDrop(i, e);
    };
    item.OnMouseWheel_fm = [this](TZRPWViewItem& i, QWheelEvent& e) {
        if (wheel(&i, e)) e.accept();
        else e.ignore();
    };
    item.OnButtonClick_fm = [this](panel::TButton& b, TZRPWViewItem& i) {
        if (OnButtonClick) OnButtonClick(b, i);
    };
}

void TZRPWListView::unwire(TZRPWViewItem& item) {
    item.OnClick_fm = {};
    item.OnDblClick_fm = {};
    item.OnMouseDown_fm = {};
    item.OnMouseUp_fm = {};
    item.OnMouseMove_fm = {};
    item.OnMouseEnter_fm = {};
    item.OnMouseLeave_fm = {};
    item.OnDragOver_fm = {};
    item.OnDragDrop_fm = {};
    item.OnMouseWheel_fm = {};
    item.OnButtonClick_fm = {};
}

void TZRPWListView::placeItems() {
    const int32_t count = ItemCount_n32p();
    for (int32_t i = 0; i < count; ++i) {
        TZRPWViewItem& item = *List_ViewItem_tm[static_cast<size_t>(i)];
        item.SetIndex_n32p(i);
        item.move(i * (item.width() + kItemGap) + kItemGap, kItemTop);
    }
    if (count == 0) {
        BG_Panel_tm->setGeometry(0, 0, kItemGap, height());
        return;
    }
    const int32_t width = List_ViewItem_tm.front()->width();
    BG_Panel_tm->resize(count * (width + kItemGap) + kItemGap, height());
    clampStrip();
}

// Neither end of a strip wider than the view ever shows empty space, and a
// strip that fits sits at the left.
void TZRPWListView::clampStrip() {
    const int32_t lowest = std::min(0, viewWidth() - BG_Panel_tm->width());
    BG_Panel_tm->move(std::clamp(BG_Panel_tm->x(), lowest, 0), 0);
}

void TZRPWListView::Del_ViewItem(int32_t Index_n32i) {
    if (Index_n32i < 0 || Index_n32i >= ItemCount_n32p()) return;
    // The deleted tile's selection goes without an event; another keeps its host.
    const PItem keep = SelectedItem_n32m >= 0 && SelectedItem_n32m != Index_n32i
                           ? List_ViewItem_tm[static_cast<size_t>(SelectedItem_n32m)]
                           : nullptr;
    PItem gone = List_ViewItem_tm[static_cast<size_t>(Index_n32i)];
    List_ViewItem_tm.erase(List_ViewItem_tm.begin() + Index_n32i);
    if (panLocked_.lock() == gone) Moving_BGPanel_b8m = false;
    placeItems();
    SelectedItem_n32m = keep ? keep->Index_n32p() : -1;
    unwire(*gone);
    const panel::TileLock* lock = &gone->TileLock_r();
    panel::TileGraveyard::instance().retire(std::move(gone), lock);
}

void TZRPWListView::Del_ViewItemByID(uint64_t ID_u64i) {
    for (const PItem& item : List_ViewItem_tm) {
        if (item->ID_u64p() == ID_u64i) {
            Del_ViewItem(item->Index_n32p());
            return;
        }
    }
}

void TZRPWListView::Clear_ViewItem() {
    while (!List_ViewItem_tm.empty()) Del_ViewItem(0);
}

TZRPWViewItem* TZRPWListView::FindItem(const PZRPWInfo& ZRPWInfo_pri) const {
    if (!ZRPWInfo_pri) return nullptr;
    for (const PItem& item : List_ViewItem_tm) {
        if (item->ZRPWInfo_prp() == ZRPWInfo_pri) return item.get();
    }
    return nullptr;
}

TZRPWViewItem* TZRPWListView::Get_ZRPWViewItem(int32_t Index_n32i) const {
    if (Index_n32i < 0 || Index_n32i >= ItemCount_n32p()) return nullptr;
    return List_ViewItem_tm[static_cast<size_t>(Index_n32i)].get();
}

void TZRPWListView::ShowObjectCaption(const TLanguageManager* language) {
    language_ = language;
    for (const PItem& item : List_ViewItem_tm) item->ShowObjectCaption(language);
}

void TZRPWListView::SetItemIndex_n32p(int32_t index) {
    if (index == SelectedItem_n32m || index >= ItemCount_n32p()) return;
    TZRPWViewItem* old = Selected();
    if (old && OnSelectItemEvent) OnSelectItemEvent(*this, old, false);
    SelectedItem_n32m = index < 0 ? -1 : index;
    // A handler of the event may have deleted tiles: the old one is asked again.
    if (old && FindItemIndex(old) >= 0) old->SetSelected_b8p(false);
    TZRPWViewItem* now = Selected();
    if (!now) return;
    now->SetSelected_b8p(true);
    if (OnSelectItemEvent) OnSelectItemEvent(*this, now, true);
}

int32_t TZRPWListView::FindItemIndex(const TZRPWViewItem* item) const {
    for (size_t i = 0; i < List_ViewItem_tm.size(); ++i) {
        if (List_ViewItem_tm[i].get() == item) return static_cast<int32_t>(i);
    }
    return -1;
}

void TZRPWListView::endPan() {
    Moving_BGPanel_b8m = false;
    if (PItem locked = panLocked_.lock()) locked->Unlock();
    panLocked_.reset();
}

void TZRPWListView::itemMouseDown(TZRPWViewItem* item, QMouseEvent& event) {
    endPan();
    MousePoint_rm = event.globalPosition().toPoint();
    if (item->focusPolicy() != Qt::NoFocus) item->setFocus();
    if (item->Index_n32p() != SelectedItem_n32m) SetItemIndex_n32p(item->Index_n32p());
    if (OnMouseDown) OnMouseDown(item, event, static_cast<int32_t>(event.position().x()));
}

void TZRPWListView::itemMouseUp(TZRPWViewItem* item, QMouseEvent& event) {
    endPan();
    if (OnMouseUp) OnMouseUp(item, event, static_cast<int32_t>(event.position().x()));
}

void TZRPWListView::itemMouseMove(TZRPWViewItem* item, QMouseEvent& event) {
    if (!(event.buttons() & Qt::LeftButton)) return;
    const QPoint at = event.globalPosition().toPoint();
    if (CanDragItem_b8m && !Moving_BGPanel_b8m && !item->Locked_b8p() &&
        std::abs(at.y() - MousePoint_rm.y()) > kDragDistance) {
        item->BeginDrag();
        return;
    }
    const int32_t dx = pan(at.x(), item);
    if (dx != 0 && OnMouseMove) OnMouseMove(item, event, dx);
}

int32_t TZRPWListView::pan(int32_t globalX, TZRPWViewItem* item) {
    if (BG_Panel_tm->width() < viewWidth()) {
        BG_Panel_tm->move(0, 0);
        return 0;
    }
    const int32_t dx = globalX - MousePoint_rm.x();
    if (!Moving_BGPanel_b8m) {
        if (std::abs(dx) < kPanStart) return 0;
        Moving_BGPanel_b8m = true;
        const int32_t index = item ? FindItemIndex(item) : -1;
        if (index >= 0) {
            item->Lock();
            panLocked_ = List_ViewItem_tm[static_cast<size_t>(index)];
        }
    }
    if (std::abs(dx) < kPanStep) return 0;
    MousePoint_rm.setX(globalX);
    BG_Panel_tm->move(BG_Panel_tm->x() + dx, 0);
    clampStrip();
    return dx;
}

bool TZRPWListView::MouseWheelStep(int32_t delta) {
    if (BG_Panel_tm->width() < viewWidth()) {
        BG_Panel_tm->move(0, 0);
        return false;
    }
    BG_Panel_tm->move(BG_Panel_tm->x() + (delta > 0 ? kWheelStep : -kWheelStep), 0);
    clampStrip();
    return true;
}

bool TZRPWListView::wheel(TZRPWViewItem* item, QWheelEvent& event) {
    if (!MouseWheelStep(event.angleDelta().y())) return false;
    if (OnMouseWheel) OnMouseWheel(item, event);
    return true;
}

void TZRPWListView::wheelEvent(QWheelEvent* event) {
    if (wheel(nullptr, *event)) event->accept();
    else event->ignore();
}

void TZRPWListView::resizeEvent(QResizeEvent* event) {
    TScrollBox::resizeEvent(event);
    BG_Panel_tm->setGeometry(BG_Panel_tm->x(), 0, std::max(BG_Panel_tm->width(), kItemGap), height());
    clampStrip();
    if (OnResize) OnResize(nullptr);
}

}  // namespace console
