#include "console/multi/controllers/controler_list.h"

#include <QFont>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"

namespace console {
namespace {

using namespace std::chrono_literals;
constexpr std::array<RControlerKind, 3> kKinds{{
    {EControlerKind::Media, 0, 21ms, true, false, false},
    {EControlerKind::Web, 2, 303ms, false, true, false},
    {EControlerKind::Slides, 3, 120ms, false, false, true},
}};
constexpr uint64_t kAnyPlayer = ~uint64_t(0);
constexpr int32_t kGap = 8;
constexpr int32_t kColumnGap = 4;

int32_t scaleEdge(int32_t edge, int32_t shown, int32_t picture, bool round) {
    const double exact = double(picture) * double(edge) / double(shown);
    return int32_t(round ? std::lround(exact) : std::trunc(exact));
}

// The viewer's part of the picture at the size the tile shows it: read in
// place, so only the small result is written, never a copy of the part.
QImage thumbnailOf(const QImage& picture, const QRect& cut, QSize face) {
    const int bytesPerPixel = picture.depth() / 8;
    if (bytesPerPixel <= 0) return picture.copy(cut);
    const QImage part(picture.constBits() + qsizetype(cut.top()) * picture.bytesPerLine() +
                          qsizetype(cut.left()) * bytesPerPixel,
                      cut.width(), cut.height(), picture.bytesPerLine(), picture.format());
    if (face.isEmpty() || face.width() >= cut.width() || face.height() >= cut.height()) return part.copy();
    return part.scaled(face, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

const RControlerKind& controlerKind(EControlerKind kind) { return kKinds[size_t(kind)]; }

QRect scaleToPicture(const QRect& shown, QSize shownSize, QSize pictureSize, bool round) {
    if (shownSize.width() <= 0 || shownSize.height() <= 0) return {};
    const int32_t left = scaleEdge(shown.left(), shownSize.width(), pictureSize.width(), round);
    const int32_t top = scaleEdge(shown.top(), shownSize.height(), pictureSize.height(), round);
    const int32_t right = scaleEdge(shown.left() + shown.width(), shownSize.width(), pictureSize.width(), round);
    const int32_t bottom = scaleEdge(shown.top() + shown.height(), shownSize.height(), pictureSize.height(), round);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

TControlerListView::TControlerListView(EControlerKind kind, QWidget* Owner_ti)
    : TScrollBox(Owner_ti), kind_(controlerKind(kind)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(QFont(QStringLiteral("Tahoma"), 12));
    BG_Panel_tm = new panel::TPanel(viewport());
    BG_Panel_tm->SetColor(0x602C09);
    BG_Panel_tm->setGeometry(0, 0, 0, height());
    BG_Panel_tm->show();
    BG_Panel_tm->OnMouseDown = [this](panel::TPanel&, QMouseEvent& e) {
        PointerDown(nullptr, e.globalPosition().toPoint());
        if (OnItemMouseDown) OnItemMouseDown(nullptr, e);
    };
    BG_Panel_tm->OnMouseMove = [this](panel::TPanel&, QMouseEvent& e) {
        PointerMove(nullptr, e.globalPosition().toPoint(), bool(e.buttons() & Qt::LeftButton));
    };
    BG_Panel_tm->OnMouseUp = [this](panel::TPanel&, QMouseEvent& e) {
        PointerUp(nullptr);
        if (OnItemMouseUp) OnItemMouseUp(nullptr, e);
    };
}

// The panel frees the tiles it carries, shown and idle.
TControlerListView::~TControlerListView() { Clear_ViewItem(); }

TControlerItem* TControlerListView::Add_ViewItem(uint64_t ViewerID_u64i, uint64_t PlayerHWND_u64i,
                                                 int32_t ItemWidth_n32i, int32_t ItemHeight_n32i) {
    if (!parentWidget()) return nullptr;
    TControlerItem* item = nullptr;
    if (!List_ViewItem_Idle_tm.empty()) {
        item = List_ViewItem_Idle_tm.front();
        List_ViewItem_Idle_tm.erase(List_ViewItem_Idle_tm.begin());
    } else {
        item = createItem(BG_Panel_tm);
        if (!item) return nullptr;
        item->CutCorner_X_n32p = 6;
        item->CutCorner_Y_n32p = 6;
        item->SetCutCorner_b8p(true);
    }
    item->Recreate(ViewerID_u64i, ItemWidth_n32i, ItemHeight_n32i);
    item->SetPlayerHWND_u64p(PlayerHWND_u64i);
    item->SetIndex_n32p(ItemCount_n32p());
    List_ViewItem_tm.push_back(item);
    wire(*item);
    wireItem(*item);
    item->show();
    arrange();
    return item;
}

void TControlerListView::wire(TControlerItem& item) {
    item.OnClick_fm = [this](TControlerItem& i) {
        if (OnItemClick) OnItemClick(&i);
    };
    item.OnDblClick_fm = [this](TControlerItem& i) {
        if (OnItemDblClick) OnItemDblClick(&i);
    };
    item.OnMouseDown_fm = [this](TControlerItem& i, QMouseEvent& e) {
        PointerDown(&i, e.globalPosition().toPoint());
        if (OnItemMouseDown) OnItemMouseDown(&i, e);
    };
    item.OnMouseMove_fm = [this](TControlerItem& i, QMouseEvent& e) {
        PointerMove(&i, e.globalPosition().toPoint(), bool(e.buttons() & Qt::LeftButton));
    };
    item.OnMouseUp_fm = [this](TControlerItem& i, QMouseEvent& e) {
        PointerUp(&i);
        if (OnItemMouseUp) OnItemMouseUp(&i, e);
    };
    item.OnMouseEnter_fm = [this](TControlerItem& i) {
        if (OnItemMouseEnter) OnItemMouseEnter(&i);
    };
    item.OnMouseLeave_fm = [this](TControlerItem& i) {
        if (OnItemMouseLeave) OnItemMouseLeave(&i);
    };
    item.OnMouseWheel_fm = [this](TControlerItem& i, QWheelEvent& e) {
        WheelTurn(&i, e.angleDelta().y());
        e.accept();
    };
}

void TControlerListView::toIdle(TControlerItem* item) {
    item->FreeToIdle();
    List_ViewItem_Idle_tm.push_back(item);
}

void TControlerListView::removeWhere(const std::function<bool(TControlerItem&)>& gone) {
    TControlerItem* selected = Selected();
    bool removed = false;
    for (size_t i = 0; i < List_ViewItem_tm.size();) {
        TControlerItem* item = List_ViewItem_tm[i];
        if (!gone(*item)) {
            ++i;
            continue;
        }
        if (item == selected) selected = nullptr;
        List_ViewItem_tm.erase(List_ViewItem_tm.begin() + std::ptrdiff_t(i));
        toIdle(item);
        removed = true;
    }
    if (!removed) return;
    SelectedItem_n32m = selected ? indexOf(selected) : -1;
    arrange();
}

void TControlerListView::Del_ViewItem(int32_t Index_n32i) {
    TControlerItem* target = Item(Index_n32i);
    if (!target) return;
    removeWhere([target](TControlerItem& item) { return &item == target; });
}

void TControlerListView::Del_ViewItemByID(uint64_t ID_u64i) {
    if (ID_u64i == 0 || ID_u64i == ~uint64_t(0)) return;
    TControlerItem* target = Get_ViewItem(ID_u64i);
    if (target) Del_ViewItem(target->Index_n32p());
}

void TControlerListView::Clear_ViewItem() {
    for (TControlerItem* item : List_ViewItem_tm) toIdle(item);
    List_ViewItem_tm.clear();
    SelectedItem_n32m = -1;
    Moving_BGPanel_b8m = false;
    BG_Panel_tm->move(0, 0);
    sizePanel();
}

TControlerItem* TControlerListView::Get_ViewItem(uint64_t ID_u64i) const {
    for (TControlerItem* item : List_ViewItem_tm)
        if (item->ID_u64p() == ID_u64i) return item;
    return nullptr;
}

TControlerItem* TControlerListView::Get_ViewItem_ByViewer(uint64_t ViewerID_u64i, uint64_t PlayerHWND_u64i) const {
    const bool viewerOnly = kind_.viewerOnly || PlayerHWND_u64i == kAnyPlayer;
    for (TControlerItem* item : List_ViewItem_tm) {
        if (item->WindowViewerID_u64p() != ViewerID_u64i) continue;
        if (viewerOnly || item->PlayerHWND_u64p() == PlayerHWND_u64i) return item;
    }
    return nullptr;
}

TControlerItem* TControlerListView::Item(int32_t index) const {
    if (index < 0 || index >= ItemCount_n32p()) return nullptr;
    return List_ViewItem_tm[size_t(index)];
}

void TControlerListView::BeginUpdate() {
    for (TControlerItem* item : List_ViewItem_tm) item->SetUpdating_b8p(true);
}

void TControlerListView::EndUpdate() {
    removeWhere([](TControlerItem& item) { return item.Updating_b8p(); });
}

void TControlerListView::SetItemIndex_n32p(int32_t index) {
    if (index == SelectedItem_n32m || index >= ItemCount_n32p()) return;
    if (TControlerItem* old = Selected()) old->SetSelected_b8p(false);
    SelectedItem_n32m = index < 0 ? -1 : index;
    if (TControlerItem* now = Selected()) now->SetSelected_b8p(true);
}

void TControlerListView::SetHorizontalRow_b8p(bool on) {
    HorizontalRow_b8m = on;
    arrange();
}

int32_t TControlerListView::indexOf(const TControlerItem* item) const {
    const auto at = std::find(List_ViewItem_tm.begin(), List_ViewItem_tm.end(), item);
    return at == List_ViewItem_tm.end() ? -1 : int32_t(at - List_ViewItem_tm.begin());
}

void TControlerListView::arrange() {
    for (int32_t i = 0; i < ItemCount_n32p(); ++i) {
        TControlerItem* item = List_ViewItem_tm[size_t(i)];
        item->SetIndex_n32p(i);
        const int32_t w = List_ViewItem_tm.front()->width();
        const int32_t h = List_ViewItem_tm.front()->height();
        if (!HorizontalRow_b8m) item->move(kColumnGap, i * (h + kColumnGap) + kColumnGap);
        else if (kind_.twoRows) item->move((i / 2) * (w + kGap) + kGap, i % 2 == 0 ? kGap : h + 2 * kGap);
        else item->move(i * (w + kGap) + kGap, kGap);
    }
    sizePanel();
}

void TControlerListView::sizePanel() {
    const int32_t listWidth = viewport()->width();
    const int32_t listHeight = viewport()->height();
    if (List_ViewItem_tm.empty()) {
        BG_Panel_tm->setGeometry(0, 0, HorizontalRow_b8m ? 0 : listWidth, HorizontalRow_b8m ? listHeight : 0);
        return;
    }
    const TControlerItem* last = List_ViewItem_tm.back();
    if (HorizontalRow_b8m)
        BG_Panel_tm->setGeometry(BG_Panel_tm->x(), 0, last->x() + last->width() + kGap, listHeight);
    else
        BG_Panel_tm->setGeometry(0, BG_Panel_tm->y(), listWidth, last->y() + last->height() + kColumnGap);
    clampPanel();
}

int32_t TControlerListView::panelTravel() const {
    return HorizontalRow_b8m ? std::max(0, BG_Panel_tm->width() - viewport()->width())
                             : std::max(0, BG_Panel_tm->height() - viewport()->height());
}

void TControlerListView::clampPanel() {
    const int32_t travel = panelTravel();
    if (HorizontalRow_b8m) BG_Panel_tm->move(std::clamp(BG_Panel_tm->x(), -travel, 0), 0);
    else BG_Panel_tm->move(0, std::clamp(BG_Panel_tm->y(), -travel, 0));
}

void TControlerListView::PointerDown(TControlerItem* item, QPoint screen) {
    MousePoint_rm = screen;
    Moving_BGPanel_b8m = false;
    SetItemIndex_n32p(item ? indexOf(item) : -1);
}

void TControlerListView::PointerMove(TControlerItem* item, QPoint screen, bool held) {
    if (!held) return;
    if (BG_Panel_tm->width() <= viewport()->width()) {
        BG_Panel_tm->move(0, BG_Panel_tm->y());
        return;
    }
    const int32_t dx = screen.x() - MousePoint_rm.x();
    if (!Moving_BGPanel_b8m) {
        if (std::abs(dx) < kDragStart) return;
        Moving_BGPanel_b8m = true;
    }
    if (std::abs(dx) < kDragStep) return;
    BG_Panel_tm->move(std::clamp(BG_Panel_tm->x() + dx, viewport()->width() - BG_Panel_tm->width(), 0),
                      BG_Panel_tm->y());
    MousePoint_rm = screen;
    if (OnItemMouseMove) OnItemMouseMove(item, dx);
}

void TControlerListView::PointerUp(TControlerItem*) { Moving_BGPanel_b8m = false; }

void TControlerListView::WheelTurn(TControlerItem* item, int32_t delta) {
    if (delta == 0) return;
    if (HorizontalRow_b8m) {
        if (BG_Panel_tm->width() <= viewport()->width()) {
            BG_Panel_tm->move(0, 0);
        } else {
            const int32_t step = delta > 0 ? kWheelRowStep : -kWheelRowStep;
            BG_Panel_tm->move(std::clamp(BG_Panel_tm->x() + step, viewport()->width() - BG_Panel_tm->width(), 0),
                              0);
        }
    } else if (panelTravel() > 0) {
        // The scroll position grows downwards: a turn towards the user scrolls down.
        const int32_t step = delta < 0 ? -kWheelColumnStep : kWheelColumnStep;
        BG_Panel_tm->move(0, std::clamp(BG_Panel_tm->y() + step, -panelTravel(), 0));
    }
    if (OnItemMouseWheel) OnItemMouseWheel(item, delta);
}

void TControlerListView::wheelEvent(QWheelEvent* event) {
    WheelTurn(nullptr, event->angleDelta().y());
    event->accept();
}

void TControlerListView::resizeEvent(QResizeEvent* event) {
    TScrollBox::resizeEvent(event);
    sizePanel();
    if (!List_ViewItem_tm.empty() && OnResize_fm) OnResize_fm(*this);
}

bool TControlerListView::CutThumbnails(const QImage& picture, QSize shownSize, bool pageShown,
                                       const ViewerLookup& viewers, std::chrono::steady_clock::time_point now) {
    if (!pageShown || !isVisible()) {
        ++hiddenSkips_;
        return false;
    }
    if (picture.isNull() || shownSize.isEmpty() || !viewers) return false;
    if (lastPass_ && now - *lastPass_ < kind_.cycle) return false;
    lastPass_ = now;
    ++passes_;
    std::vector<uint64_t> gone;
    const QRect whole = picture.rect();
    for (TControlerItem* item : List_ViewItem_tm) {
        const auto place = viewers(item->WindowViewerID_u64p());
        if (!place || place->PlayKind_Main_u8 != kind_.contentKind) {
            gone.push_back(item->ID_u64p());
            continue;
        }
        const QRect cut = scaleToPicture(place->Bounds, shownSize, picture.size(), kind_.roundEdges) & whole;
        if (cut.isEmpty()) continue;
        item->ShowThumbnail(thumbnailOf(picture, cut, item->Thumbnail_tp() ? item->Thumbnail_tp()->size() : QSize()));
    }
    for (uint64_t id : gone) Del_ViewItemByID(id);
    return true;
}

}  // namespace console
