#include "console/multi/depot/office_file_list_view.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <set>

#include "console/controls/skin.h"
#include "host/core/depot/depot_kinds.h"
#include "host/panel/kit/image.h"

static void initDepotPictures() { Q_INIT_RESOURCE(console_depot); }

namespace console {
namespace {

constexpr uint8_t kFirstOfficeType = 2;
const char* const kFaces[] = {"POWERPOINT", "WORD", "EXCEL"};

}  // namespace

void registerDepotPictures() {
    static const bool registered = (initDepotPictures(), registerSkinPictures(), true);
    (void)registered;
}

int officeKindOf(const QString& name) {
    const auto cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const std::string utf8 = name.mid(cut + 1).toStdString();
    for (int k = 0; k < 3; ++k)
        if (depot::acceptsName(depot::kDepotKinds[kFirstOfficeType + k], utf8)) return k;
    return -1;
}

TOfficeFileListView::TOfficeFileListView(TMaterialDepotManager& depot, QWidget* parent)
    : TScrollBox(parent), depot_(depot), content_(new QWidget) {
    registerDepotPictures();
    setFont(QFont(QStringLiteral("Tahoma"), 11));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    content_->setAttribute(Qt::WA_TranslucentBackground);
    setWidget(content_);
    UpdateOffice_Timer_tm.setInterval(1000);
    QObject::connect(&UpdateOffice_Timer_tm, &QTimer::timeout, [this] { UpdateFromDepot(); });
    UpdateOffice_Timer_tm.start();
}

void TOfficeFileListView::SetID_ZRPW_u64p(uint64_t id) {
    if (id == ID_ZRPW_u64m) return;
    ID_ZRPW_u64m = id;
    Clear_ViewItem();
    times_ = {};
    // The new host's documents at once rather than at the next tick.
    QTimer::singleShot(0, content_, [this] { UpdateFromDepot(); });
}

TViewItemBase* TOfficeFileListView::Item(int32_t index) const {
    if (index < 0 || index >= ItemCount_n32p()) return nullptr;
    return List_ViewItem_tm[static_cast<size_t>(index)];
}

void TOfficeFileListView::Add_ViewItem(const QString& Name, uint8_t Kind) {
    if (Name.isEmpty() || Kind > 2) return;
    auto* item = new TViewItemBase(content_);
    item->SetParent(content_);
    item->Kind_u8p = Kind;
    item->SetName_s16p(Name);
    item->Face_Image_tp()->LoadPNGFromResourceName(QString::fromLatin1(kFaces[Kind]));
    item->OnDblClick_fm = [this](TViewItemBase& i) {
        if (OnDblClickItem_fm) OnDblClickItem_fm(*this, i);
    };
    item->OnMouseDown_fm = [this](TViewItemBase& i, QMouseEvent& e) { onItemDown(i, e); };
    item->OnMouseMove_fm = [this](TViewItemBase& i, QMouseEvent& e) { onItemMove(i, e); };
    item->OnMouseUp_fm = [this](TViewItemBase&, QMouseEvent&) {
        Scrolling_b8m = false;
        dragging_ = false;
    };
    item->OnMouseWheel_fm = [this](TViewItemBase&, QWheelEvent& e) { wheelEvent(&e); };
    item->OnSelectItem_fm = [this](QWidget* sender, TViewItemBase& i, bool on) {
        if (OnSelectItem_fm) OnSelectItem_fm(sender, i, on);
    };
    List_ViewItem_tm.push_back(item);
    restack();
    item->show();
}

void TOfficeFileListView::Del_ViewItem(int32_t Index) {
    auto* item = Item(Index);
    if (!item) return;
    List_ViewItem_tm.erase(List_ViewItem_tm.begin() + Index);
    if (SelectedItem_n32m == Index) SelectedItem_n32m = -1;
    else if (SelectedItem_n32m > Index) --SelectedItem_n32m;
    item->hide();
    item->deleteLater();
    restack();
}

void TOfficeFileListView::Clear_ViewItem() {
    for (auto* item : List_ViewItem_tm) {
        item->hide();
        item->deleteLater();
    }
    List_ViewItem_tm.clear();
    SelectedItem_n32m = -1;
    restack();
}

void TOfficeFileListView::GetFileList(QStringList& List) const {
    for (const auto* item : List_ViewItem_tm) List.push_back(item->Name_s16p());
}

void TOfficeFileListView::restack() {
    const int width = std::max(0, viewport()->width() - 20);
    int y = 0;
    for (size_t i = 0; i < List_ViewItem_tm.size(); ++i) {
        auto* item = List_ViewItem_tm[i];
        item->Index_n32p = static_cast<int32_t>(i);
        item->setGeometry(0, y, width, kItemHeight);
        y += kItemHeight + kItemGap;
    }
    content_->resize(std::max(width, 1), std::max(y - kItemGap, 0));
}

void TOfficeFileListView::resizeEvent(QResizeEvent* event) {
    TScrollBox::resizeEvent(event);
    restack();
}

void TOfficeFileListView::UpdateFromDepot() {
    const uint64_t id = ID_ZRPW_u64m;
    if (id == 0) return;
    std::array<DepotTime, 3> times;
    for (uint8_t k = 0; k < 3; ++k) times[k] = depot_.GetUpdateTime(id, kFirstOfficeType + k);
    if (times == times_) return;
    times_ = times;
    std::vector<std::pair<QString, int>> fresh;
    std::set<QString> wanted;
    for (uint8_t k = 0; k < 3; ++k)
        if (const auto list = depot_.GetMaterialFileList(id, kFirstOfficeType + k))
            for (const auto& path : *list) {
                const auto name = QString::fromStdU16String(path);
                const int kind = officeKindOf(name);
                if (kind < 0 || !wanted.insert(name).second) continue;
                fresh.emplace_back(name, kind);
            }
    // What is shown and still listed stays as it is.
    std::set<QString> shown;
    for (int32_t i = ItemCount_n32p() - 1; i >= 0; --i) {
        const auto name = List_ViewItem_tm[static_cast<size_t>(i)]->Name_s16p();
        if (wanted.count(name)) shown.insert(name);
        else Del_ViewItem(i);
    }
    for (const auto& [name, kind] : fresh)
        if (!shown.count(name)) Add_ViewItem(name, static_cast<uint8_t>(kind));
}

void TOfficeFileListView::select(int32_t index) {
    if (auto* old = Item(SelectedItem_n32m); old && SelectedItem_n32m != index) old->SetSelected_b8p(false);
    SelectedItem_n32m = index;
    if (auto* item = Item(index)) item->SetSelected_b8p(true);
}

void TOfficeFileListView::scrollBy(int dy) {
    auto* bar = verticalScrollBar();
    bar->setValue(std::clamp(bar->value() + dy, bar->minimum(), bar->maximum()));
}

void TOfficeFileListView::onItemDown(TViewItemBase& item, QMouseEvent& e) {
    select(item.Index_n32p);
    MouseDownPoint_rm = e.globalPosition().toPoint();
    scrollAtDown_ = verticalScrollBar()->value();
    Scrolling_b8m = false;
    dragging_ = false;
}

void TOfficeFileListView::onItemMove(TViewItemBase& item, QMouseEvent& e) {
    if (!(e.buttons() & Qt::LeftButton) || dragging_) return;
    const QPoint moved = e.globalPosition().toPoint() - MouseDownPoint_rm;
    if (!Scrolling_b8m && CanDragItem_b8m && std::abs(moved.x()) > kDragAfter) {
        dragging_ = true;
        item.BeginDrag();
        return;
    }
    if (content_->height() <= viewport()->height()) return;
    if (Scrolling_b8m || std::abs(moved.y()) >= kDragAfter) {
        Scrolling_b8m = true;
        auto* bar = verticalScrollBar();
        bar->setValue(std::clamp(scrollAtDown_ - moved.y(), bar->minimum(), bar->maximum()));
    }
}

void TOfficeFileListView::wheelEvent(QWheelEvent* event) {
    const int dy = event->angleDelta().y();
    if (dy != 0) scrollBy(dy > 0 ? -kWheelStep : kWheelStep);
    event->accept();
}

}  // namespace console
