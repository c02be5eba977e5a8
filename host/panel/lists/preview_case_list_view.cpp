#include "host/panel/lists/preview_case_list_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace panel {

namespace {

constexpr int32_t kPlanDayItems[viewers::kPlanDays] = {517, 477, 478, 479, 480, 481, 482};
constexpr int kTimeColumn = 1;
constexpr uint16_t kSenderHost = 30006;
constexpr uint16_t kReceiverControlServer = 30014;
constexpr int32_t kItemColor = 0xFBF8F3;
constexpr int32_t kSelectedColor = 0xE1FFFF;  // clInfoBk

QColor colorOf(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

void paintTile(QWidget& tile, bool selected) {
    QPalette p = tile.palette();
    p.setColor(QPalette::Window, colorOf(selected ? kSelectedColor : kItemColor));
    tile.setPalette(p);
}

QString itemText(const TPreviewCaseListView::Links& l, int32_t item) {
    return l.text ? l.text(item) : QString();
}

}  // namespace

TPreviewCaseViewItem::TPreviewCaseViewItem(QWidget* owner, double imageRatio, int width, int height)
    : QWidget(owner) {
    setFixedSize(width, height);
    setAutoFillBackground(true);
    paintTile(*this, false);
    QFont font(QStringLiteral("黑体"));
    setFont(font);
    const int pictureHeight = height - 40;
    Image_tm = new QLabel(this);
    Image_tm->setGeometry(4, 4, static_cast<int>(pictureHeight * imageRatio), pictureHeight);
    Image_tm->setScaledContents(true);
    Name_tm = new QLabel(this);
    Name_tm->setGeometry(4, height - 32, Image_tm->width(), 28);
    Name_tm->setAlignment(Qt::AlignCenter);
    const int right = Image_tm->geometry().right() + 8;
    CheckBox_tm = new QCheckBox(this);
    CheckBox_tm->setGeometry(right, 4, 29, 24);
    PlayTime_Label_tm = new QLabel(this);
    PlayTime_Label_tm->setGeometry(right + 33, 4, 120, 24);
    PlayTime_NumberBox_tm = new QSpinBox(this);
    PlayTime_NumberBox_tm->setRange(0, 65535);
    PlayTime_NumberBox_tm->setGeometry(right + 157, 4, 138, 24);
    PlanTimes_ListView_tm = new TFDListView(this);
    PlanTimes_ListView_tm->setGeometry(right, 32, 175 + 180 + 4, height - 36);
    TFDColumn caption;
    caption.Width = 175;
    PlanTimes_ListView_tm->AddColumn(caption);
    TFDColumn time;
    time.Width = 180;
    time.Kind = EFDEditorKind::TimePicker;
    PlanTimes_ListView_tm->AddColumn(time);
    PlanTimes_ListView_tm->SetCheckBoxes(true);
    for (size_t d = 0; d < viewers::kPlanDays; ++d) {
        const int row = PlanTimes_ListView_tm->AddRow(QString());
        PlanTimes_ListView_tm->SetCellText(row, kTimeColumn, QStringLiteral("00:00:00"));
    }
}

void TPreviewCaseViewItem::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && OnClick) OnClick();
}

void TPreviewCaseViewItem::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick();
}

bool TPreviewCaseViewItem::GetPlanChecked(int day) const {
    return day >= 0 && day < static_cast<int>(viewers::kPlanDays) && PlanTimes_ListView_tm->Checked(day);
}

void TPreviewCaseViewItem::SetPlanChecked(int day, bool on) {
    if (day < 0 || day >= static_cast<int>(viewers::kPlanDays)) return;
    PlanTimes_ListView_tm->SetChecked(day, on);
}

uint32_t TPreviewCaseViewItem::GetPlanTime(int day) const {
    if (day < 0 || day >= static_cast<int>(viewers::kPlanDays)) return 0;
    return secondsOfDay(PlanTimes_ListView_tm->CellText(day, kTimeColumn)).value_or(0);
}

void TPreviewCaseViewItem::SetPlanTime(int day, uint32_t seconds) {
    if (day < 0 || day >= static_cast<int>(viewers::kPlanDays)) return;
    PlanTimes_ListView_tm->SetCellText(day, kTimeColumn, timeOfDayText(seconds));
}

TPreviewCaseListView::TPreviewCaseListView(QWidget* parent, Links links)
    : QScrollArea(parent), links_(std::move(links)), box_(new QWidget) {
    auto* layout = new QVBoxLayout(box_);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->setContentsMargins(0, 0, 0, 0);
    setWidget(box_);
    setWidgetResizable(false);
}

TPreviewCaseViewItem* TPreviewCaseListView::Get_ObjectViewItem(int index) const {
    return index >= 0 && index < ItemCount_n32p() ? items_[static_cast<size_t>(index)] : nullptr;
}

void TPreviewCaseListView::SetItemIndex_n32p(int index) {
    if (index < 0 || index >= ItemCount_n32p()) index = -1;
    if (auto* before = Get_ObjectViewItem(SelectedItem_n32m)) paintTile(*before, false);
    SelectedItem_n32m = index;
    if (auto* now = Get_ObjectViewItem(index)) {
        paintTile(*now, true);
        ensureWidgetVisible(now);
    }
}

int TPreviewCaseListView::IndexOfID(uint64_t id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->ID_u64p == id) return static_cast<int>(i);
    return -1;
}

TPreviewCaseViewItem* TPreviewCaseListView::itemOf(uint64_t id) const {
    for (auto* i : items_)
        if (i->ID_u64p == id) return i;
    return nullptr;
}

bool TPreviewCaseListView::event(QEvent* e) {
    if (e->type() == static_cast<QEvent::Type>(kMsgCaseListRefresh)) {
        Refresh();
        return true;
    }
    return QScrollArea::event(e);
}

TPreviewCaseViewItem* TPreviewCaseListView::addItem(const QString& name) {
    auto* item = new TPreviewCaseViewItem(box_, 16.0 / 9.0, kCaseTileWidth, kCaseTileHeight);
    item->SetName_s16p(name);
    item->PlayTime_Label_tm->setText(itemText(links_, 896) + QStringLiteral(": "));
    for (size_t d = 0; d < viewers::kPlanDays; ++d)
        item->PlanTimes_ListView_tm->SetCellText(static_cast<int>(d), 0, itemText(links_, kPlanDayItems[d]));
    // The handlers look the tile up by its id: the record behind it may be replaced.
    QObject::connect(item->CheckBox_tm, &QCheckBox::toggled, item, [this, item](bool on) {
        if (!item->Locked_b8m) CaseItemChecked(on, item->ID_u64p);
    });
    QObject::connect(item->PlayTime_NumberBox_tm, &QSpinBox::editingFinished, item, [this, item] {
        if (!item->Locked_b8m) CaseItemPlayTimeSet(item->PlayTime_u32p(), item->ID_u64p);
    });
    item->PlanTimes_ListView_tm->OnRowChecked = [this, item](TFDListView&, int row, bool& checked) {
        if (item->Locked_b8m) return;
        if (!CaseWeekItemChecked(row, checked, item->ID_u64p) && checked) {
            const auto c = links_.cases ? links_.cases() : Cases{};
            for (const auto& k : c)
                if (k && k->Head_r.ID_u64 == item->ID_u64p) checked = k->Head_r.PlanEnabled_ab8[static_cast<size_t>(row)];
        }
    };
    item->PlanTimes_ListView_tm->OnColumnEdited = [this, item](TFDListView&, int row, int column, const QString& text) {
        if (item->Locked_b8m || column != kTimeColumn) return;
        if (auto s = secondsOfDay(text)) CaseWeekItemTimeSet(row, *s, item->ID_u64p);
    };
    // By its place at the time of the press: tiles are reused in order.
    item->OnClick = [this, item] {
        const auto at = std::find(items_.begin(), items_.end(), item);
        if (at == items_.end()) return;
        SetItemIndex_n32p(static_cast<int>(at - items_.begin()));
        if (OnItemClick) OnItemClick(*this);
    };
    item->OnDblClick = [this, item] {
        const auto at = std::find(items_.begin(), items_.end(), item);
        if (at == items_.end()) return;
        SetItemIndex_n32p(static_cast<int>(at - items_.begin()));
        if (OnItemDblClick) OnItemDblClick(*this);
    };
    box_->layout()->addWidget(item);
    items_.push_back(item);
    return item;
}

void TPreviewCaseListView::fill(TPreviewCaseViewItem& item, const viewers::RPreviewCaseInfo& c) {
    const auto& h = c.Head_r;
    item.Locked_b8m = true;
    item.ID_u64p = h.ID_u64;
    item.CheckBox_tm->show();
    item.CheckBox_tm->setChecked(h.Checked_b8);
    item.PlayTime_NumberBox_tm->setValue(h.CycleTime_u16);
    for (size_t d = 0; d < viewers::kPlanDays; ++d) {
        item.SetPlanChecked(static_cast<int>(d), h.PlanEnabled_ab8[d]);
        item.SetPlanTime(static_cast<int>(d), h.Plans_au32[d] % viewers::kSecondsPerDay);
    }
    std::error_code ec;
    const auto picture = links_.thumbnailFile ? links_.thumbnailFile(h.ID_u64) : std::filesystem::path();
    if (!picture.empty() && std::filesystem::exists(picture, ec)) item.Image_tm->setPixmap(QPixmap(QString::fromStdString(picture.string())));
    else item.Image_tm->clear();
    item.Locked_b8m = false;
}

void TPreviewCaseListView::Refresh() {
    const Cases cases = links_.cases ? links_.cases() : Cases{};
    size_t i = 0;
    for (const auto& c : cases) {
        if (!c) continue;
        const QString name = QString::fromStdU16String(c->CaseName_pc16);
        TPreviewCaseViewItem* item = i < items_.size() ? items_[i] : addItem(name);
        item->SetName_s16p(name);
        fill(*item, *c);
        ++i;
    }
    while (items_.size() > i) {
        items_.back()->deleteLater();
        items_.back()->hide();
        items_.pop_back();
    }
    if (SelectedItem_n32m >= ItemCount_n32p()) SetItemIndex_n32p(-1);
    Do_ItemChange_ToBXOG();
}

std::vector<uint8_t> TPreviewCaseListView::EncodeCaseList() const {
    const Cases cases = links_.cases ? links_.cases() : Cases{};
    std::vector<uint8_t> out;
    common::ByteWriter w(out);
    for (const auto* item : items_) {
        const auto it = std::find_if(cases.begin(), cases.end(),
                                     [item](const auto& c) { return c && c->Head_r.ID_u64 == item->ID_u64p; });
        if (it == cases.end()) continue;
        const auto& c = **it;
        const auto& h = c.Head_r;
        const size_t titles = std::min<size_t>(c.TitleIDs_pu8.size(), UINT8_MAX);
        w.u64(h.ID_u64);
        w.u8(h.Checked_b8 ? 1 : 0);
        w.u8(static_cast<uint8_t>(titles));
        w.u16(static_cast<uint16_t>(std::min<size_t>(c.ViewerList_t.size(), UINT16_MAX)));
        w.u16(h.CycleTime_u16);
        w.zeros(3);
        for (bool day : h.PlanEnabled_ab8) w.u8(day ? 1 : 0);
        for (uint32_t t : h.Plans_au32) w.u32(t);
        writeCountedString(w, c.CaseName_pc16);
        writeCountedString(w, c.BackgroundImageFile_pc16);
        for (size_t t = 0; t < titles; ++t) w.u32(c.TitleIDs_pu8[t]);
    }
    return out;
}

std::vector<uint8_t> TPreviewCaseListView::CaseListMessage() const {
    const auto body = EncodeCaseList();
    auto head = makeHead(1, kCaseListSubType, kSenderHost, kReceiverControlServer,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    const auto kind = links_.cycleKind ? links_.cycleKind() : std::nullopt;
    head.Value_n16 = static_cast<int16_t>(kind ? *kind : kNotCycling);
    head.Value_n32 = ItemCount_n32p();
    std::vector<uint8_t> out;
    common::ByteWriter w(out);
    head.writeTo(w);
    w.bytes(body);
    return out;
}

void TPreviewCaseListView::Do_ItemChange_ToBXOG() {
    if (!links_.send || (links_.loggedIn && !links_.loggedIn())) return;
    const auto m = CaseListMessage();
    links_.send(m);
}

bool TPreviewCaseListView::store(viewers::RPreviewCaseInfo changed) {
    if (!links_.replaceCase || !links_.replaceCase(std::move(changed))) return false;
    Do_ItemChange_ToBXOG();
    return true;
}

namespace {
std::optional<viewers::RPreviewCaseInfo> copyOf(const TPreviewCaseListView::Links& l, uint64_t id) {
    if (!l.cases) return std::nullopt;
    for (const auto& c : l.cases())
        if (c && c->Head_r.ID_u64 == id) return *c;
    return std::nullopt;
}
}  // namespace

bool TPreviewCaseListView::CaseItemChecked(bool checked, uint64_t id) {
    auto c = copyOf(links_, id);
    if (!c) return false;
    if (auto* item = itemOf(id); item && item->Checked_b8p() != checked) {
        item->Locked_b8m = true;
        item->CheckBox_tm->setChecked(checked);
        item->Locked_b8m = false;
    }
    c->Head_r.Checked_b8 = checked;
    return store(std::move(*c));
}

bool TPreviewCaseListView::CaseItemPlayTimeSet(int32_t seconds, uint64_t id) {
    const int32_t taken = std::clamp(seconds, kMinPlayTime, 65535);
    if (auto* item = itemOf(id); item && item->PlayTime_u32p() != taken) {
        item->Locked_b8m = true;
        item->PlayTime_NumberBox_tm->setValue(taken);
        item->Locked_b8m = false;
    }
    auto c = copyOf(links_, id);
    if (!c || c->Head_r.CycleTime_u16 == taken) return false;
    c->Head_r.CycleTime_u16 = static_cast<uint16_t>(taken);
    return store(std::move(*c));
}

bool TPreviewCaseListView::CaseWeekItemChecked(int day, bool checked, uint64_t id) {
    if (day < 0 || day >= static_cast<int>(viewers::kPlanDays)) return false;
    auto c = copyOf(links_, id);
    if (!c) return false;
    const auto d = static_cast<size_t>(day);
    // Unchecking is always taken; two starts within 10 s could not both run.
    if (checked && links_.planConflicts && links_.planConflicts(id, d)) {
        if (auto* item = itemOf(id)) {
            item->Locked_b8m = true;
            item->SetPlanChecked(day, c->Head_r.PlanEnabled_ab8[d]);
            item->Locked_b8m = false;
        }
        if (links_.refusePlan) links_.refusePlan(*this);
        return false;
    }
    if (auto* item = itemOf(id); item && item->GetPlanChecked(day) != checked) {
        item->Locked_b8m = true;
        item->SetPlanChecked(day, checked);
        item->Locked_b8m = false;
    }
    if (c->Head_r.PlanEnabled_ab8[d] == checked) return false;
    c->Head_r.PlanEnabled_ab8[d] = checked;
    return store(std::move(*c));
}

bool TPreviewCaseListView::CaseWeekItemTimeSet(int day, uint32_t seconds, uint64_t id) {
    if (day < 0 || day >= static_cast<int>(viewers::kPlanDays)) return false;
    // As a reload would read it: past the end of the day means midnight.
    const uint32_t taken = seconds >= viewers::kSecondsPerDay ? 0 : seconds;
    if (auto* item = itemOf(id); item && item->GetPlanTime(day) != taken) {
        item->Locked_b8m = true;
        item->SetPlanTime(day, taken);
        item->Locked_b8m = false;
    }
    auto c = copyOf(links_, id);
    const auto d = static_cast<size_t>(day);
    if (!c || c->Head_r.Plans_au32[d] == taken) return false;
    c->Head_r.Plans_au32[d] = taken;
    return store(std::move(*c));
}

}  // namespace panel
