/*
 * Shows the preview cases as tiles and carries the operator's edits back to where the cases are
 * kept. Refresh assigns cases to tiles by position and fills them. An edit in a tile calls one of
 * the Case... methods, which copies the case by id, changes the copy and passes it to store();
 * that replaces the case and sends the whole list to the control server. While the code itself
 * sets a control of a tile in use, Locked_b8m is on, so the signals this causes are not taken for
 * edits.
 */
#include "host/panel/lists/preview_case_list_view.h"

#include <QEvent>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "host/panel/kit/drag_start.h"

namespace panel {

namespace {

// Indexed by plan row. The first entry breaks the sequence of the others, so a base number plus
// the row would not do.
constexpr int32_t kPlanDayItems[viewers::kPlanDays] = {517, 477, 478, 479, 480, 481, 482};
constexpr int kTimeColumn = 1;
constexpr uint16_t kSenderHost = 30006;
constexpr uint16_t kReceiverControlServer = 30014;

QString itemText(const TPreviewCaseListView::Links& l, int32_t item) {
    return l.text ? l.text(item) : QString();
}

// A change in a tile's controls is the operator's edit, not the list filling
// the tile nor a retired tile ending an edit as it is hidden.
bool edited(const TPreviewCaseViewItem& item) { return !item.Locked_b8m && !item.Retired_b8p(); }

}  // namespace

TPreviewCaseViewItem::TPreviewCaseViewItem(QWidget* owner, double imageRatio, int width, int height)
    : TViewTile(owner) {
    setFixedSize(width, height);
    QFont font(QStringLiteral("黑体"));
    setFont(font);
    const int pictureHeight = height - 40;
    // The picture, the name and the play-time caption only show: a press on
    // them is a press on the tile.
    Image_tm = passiveChild(new QLabel(this));
    // At height 240 and ratio 16:9 the picture is 200 high and 355 wide, the fraction being cut
    // off. It ends at pixel 358, so the controls start at 366.
    Image_tm->setGeometry(4, 4, static_cast<int>(pictureHeight * imageRatio), pictureHeight);
    Image_tm->setScaledContents(true);
    Name_tm = passiveChild(new QLabel(this));
    Name_tm->setGeometry(4, height - 32, Image_tm->width(), 28);
    Name_tm->setAlignment(Qt::AlignCenter);
    const int right = Image_tm->geometry().right() + 8;
    CheckBox_tm = new QCheckBox(this);
    CheckBox_tm->setGeometry(right, 4, 29, 24);
    PlayTime_Label_tm = passiveChild(new QLabel(this));
    PlayTime_Label_tm->setGeometry(right + 33, 4, 120, 24);
    PlayTime_NumberBox_tm = new QSpinBox(this);
    PlayTime_NumberBox_tm->setRange(0, 65535);
    PlayTime_NumberBox_tm->setGeometry(right + 157, 4, 138, 24);
    // A spin box by default also takes focus from the wheel. Strong focus leaves the wheel out,
    // and the focus test in eventFilter depends on that.
    PlayTime_NumberBox_tm->setFocusPolicy(Qt::StrongFocus);
    PlayTime_NumberBox_tm->installEventFilter(this);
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
    // One row per plan day, in order, so a row number is also the day index in the plan methods.
    // The captions stay empty until Add_ViewItem sets them.
    for (size_t d = 0; d < viewers::kPlanDays; ++d) {
        const int row = PlanTimes_ListView_tm->AddRow(QString());
        PlanTimes_ListView_tm->SetCellText(row, kTimeColumn, QStringLiteral("00:00:00"));
    }
}

// A wheel turned over a play-time box the operator is not editing scrolls the
// list: the box would take it as an edit and store it at the next focus loss.
bool TPreviewCaseViewItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PlayTime_NumberBox_tm && event->type() == QEvent::Wheel && !PlayTime_NumberBox_tm->hasFocus()) {
        if (OnItemMouseWheel) OnItemMouseWheel(*this, static_cast<QWheelEvent&>(*event));
        // Returned even without a handler, so the box never sees a wheel turn while it lacks
        // focus.
        return true;
    }
    return TViewTile::eventFilter(watched, event);
}

bool TPreviewCaseViewItem::GetPlanChecked(int day) const {
    // A day out of range reads as unchecked. GetPlanTime likewise gives 0 for it, and both setters
    // ignore it.
    return day >= 0 && day < static_cast<int>(viewers::kPlanDays) && PlanTimes_ListView_tm->Checked(day);
}

void TPreviewCaseViewItem::SetPlanChecked(int day, bool on) {
    if (day < 0 || day >= static_cast<int>(viewers::kPlanDays)) return;
    PlanTimes_ListView_tm->SetChecked(day, on);
}

uint32_t TPreviewCaseViewItem::GetPlanTime(int day) const {
    if (day < 0 || day >= static_cast<int>(viewers::kPlanDays)) return 0;
    // A cell that holds no readable time counts as 0, which is midnight.
    return secondsOfDay(PlanTimes_ListView_tm->CellText(day, kTimeColumn)).value_or(0);
}

void TPreviewCaseViewItem::SetPlanTime(int day, uint32_t seconds) {
    if (day < 0 || day >= static_cast<int>(viewers::kPlanDays)) return;
    PlanTimes_ListView_tm->SetCellText(day, kTimeColumn, timeOfDayText(seconds));
}

// Tiles are dragged onto the wall, where a drop shows the case.
TPreviewCaseListView::TPreviewCaseListView(QWidget* parent, Links links) : TTileBox(parent), links_(std::move(links)) {
    SetCanDragItem_b8p(true);
}

TPreviewCaseViewItem* TPreviewCaseListView::Get_ObjectViewItem(int index) const {
    return static_cast<TPreviewCaseViewItem*>(TileAt(index));
}

int TPreviewCaseListView::IndexOfID(uint64_t id) const {
    for (int i = 0; i < ItemCount_n32p(); ++i)
        if (Get_ObjectViewItem(i)->ID_u64p == id) return i;
    return -1;
}

// Null when no tile shows the case. The callers then skip correcting the tile but still store the
// change.
TPreviewCaseViewItem* TPreviewCaseListView::itemOf(uint64_t id) const {
    for (const auto& t : Snapshot())
        if (auto* i = static_cast<TPreviewCaseViewItem*>(t.get()); i->ID_u64p == id) return i;
    return nullptr;
}

bool TPreviewCaseListView::event(QEvent* e) {
    if (e->type() == static_cast<QEvent::Type>(kMsgCaseListRefresh)) {
        Refresh();
        return true;
    }
    return TTileBox::event(e);
}

TPreviewCaseViewItem* TPreviewCaseListView::Add_ViewItem(const QString& Name_s16i, double Imageratio_f64i,
                                                         int ItemWidth_n32i, int ItemHeight_n32i) {
    auto tile = makeTile<TPreviewCaseViewItem>(Content(), Imageratio_f64i, std::max(1, ItemWidth_n32i),
                                               std::max(1, ItemHeight_n32i));
    TPreviewCaseViewItem* item = tile.get();
    item->SetName_s16p(Name_s16i);
    item->PlayTime_Label_tm->setText(itemText(links_, 896) + QStringLiteral(": "));
    for (size_t d = 0; d < viewers::kPlanDays; ++d)
        item->PlanTimes_ListView_tm->SetCellText(static_cast<int>(d), 0, itemText(links_, kPlanDayItems[d]));
    // The handlers look the tile up by its id: the record behind it may be replaced.
    QObject::connect(item->CheckBox_tm, &QCheckBox::toggled, item, [this, item](bool on) {
        // The id is read when the signal arrives, not captured, because Refresh can fill the same
        // tile with another case. The tile is also the connection's context, so the connection
        // ends with it.
        if (edited(*item)) CaseItemChecked(on, item->ID_u64p);
    });
    QObject::connect(item->PlayTime_NumberBox_tm, &QSpinBox::editingFinished, item, [this, item] {
        if (edited(*item)) CaseItemPlayTimeSet(item->PlayTime_u32p(), item->ID_u64p);
    });
    item->PlanTimes_ListView_tm->OnRowChecked = [this, item](TFDListView&, int row, bool& checked) {
        if (!edited(*item)) return;
        // False covers both a refused plan and a value that was already stored. Writing the stored
        // state back into checked settles both: a refused day returns to what the case holds, and
        // a day that is already on stays on.
        if (!CaseWeekItemChecked(row, checked, item->ID_u64p) && checked) {
            const auto c = links_.cases ? links_.cases() : Cases{};
            for (const auto& k : c)
                if (k && k->Head_r.ID_u64 == item->ID_u64p) checked = k->Head_r.PlanEnabled_ab8[static_cast<size_t>(row)];
        }
    };
    item->PlanTimes_ListView_tm->OnColumnEdited = [this, item](TFDListView&, int row, int column, const QString& text) {
        // Only the time column is stored, and text that is not a time of day is passed over.
        if (!edited(*item) || column != kTimeColumn) return;
        if (auto s = secondsOfDay(text)) CaseWeekItemTimeSet(row, *s, item->ID_u64p);
    };
    adopt(std::move(tile));
    item->Unlock();  // no worker fills a case tile
    return item;
}

void TPreviewCaseListView::fill(TPreviewCaseViewItem& item, const viewers::RPreviewCaseInfo& c) {
    const auto& h = c.Head_r;
    // Setting the controls below fires the same signals as the operator's hand. Without the lock,
    // filling a tile would store its case again and send the list for each control.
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
    // The error code form of exists() does not throw. With no picture file the label is cleared,
    // because a reused tile would otherwise keep showing the previous case's picture.
    if (!picture.empty() && std::filesystem::exists(picture, ec)) item.Image_tm->setPixmap(QPixmap(QString::fromStdString(picture.string())));
    else item.Image_tm->clear();
    item.Locked_b8m = false;
}

void TPreviewCaseListView::Refresh() {
    const Cases cases = links_.cases ? links_.cases() : Cases{};
    // Counts tiles, not entries, as null cases are skipped. With five tiles and the cases A, null,
    // B, tile 0 shows A, tile 1 shows B, and tiles 4, 3 and 2 are deleted from the end.
    int32_t i = 0;
    for (const auto& c : cases) {
        if (!c) continue;
        const QString name = QString::fromStdU16String(c->CaseName_pc16);
        TPreviewCaseViewItem* item = Get_ObjectViewItem(i);
        if (!item) item = Add_ViewItem(name, 16.0 / 9.0, kCaseTileWidth, kCaseTileHeight);
        item->SetName_s16p(name);
        fill(*item, *c);
        ++i;
    }
    while (ItemCount_n32p() > i) Del_ViewItem(ItemCount_n32p() - 1);
    // Sent once at the end, because the message is built by walking the tiles and needs them to
    // match the cases.
    Do_ItemChange_ToBXOG();
}

std::vector<uint8_t> TPreviewCaseListView::EncodeCaseList() const {
    const Cases cases = links_.cases ? links_.cases() : Cases{};
    std::vector<uint8_t> out;
    common::ByteWriter w(out);
    // The tiles give the order and the ids; the values come from the case records, not from the
    // controls.
    for (const auto& tile : Snapshot()) {
        const auto* item = static_cast<const TPreviewCaseViewItem*>(tile.get());
        const auto it = std::find_if(cases.begin(), cases.end(),
                                     [item](const auto& c) { return c && c->Head_r.ID_u64 == item->ID_u64p; });
        if (it == cases.end()) continue;
        const auto& c = **it;
        const auto& h = c.Head_r;
        // The count travels in one byte, so it is capped and the same number limits the loop that
        // writes the ids: 300 titles are sent as 255, with 255 ids after them.
        const size_t titles = std::min<size_t>(c.TitleIDs_pu8.size(), UINT8_MAX);
        w.u64(h.ID_u64);
        w.u8(h.Checked_b8 ? 1 : 0);
        w.u8(static_cast<uint8_t>(titles));
        // Capped because a plain cast would wrap, turning 65536 viewers into 0. Only the number of
        // viewers is sent, not the viewers.
        w.u16(static_cast<uint16_t>(std::min<size_t>(c.ViewerList_t.size(), UINT16_MAX)));
        w.u16(h.CycleTime_u16);
        // The fields before this take 8 + 1 + 1 + 2 + 2 = 14 bytes. With these three and seven day
        // bytes, the plan times start 24 bytes into the record, a multiple of four.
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
    // Encoded first, because the head states the length of the whole message.
    const auto body = EncodeCaseList();
    auto head = makeHead(1, kCaseListSubType, kSenderHost, kReceiverControlServer,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    const auto kind = links_.cycleKind ? links_.cycleKind() : std::nullopt;
    // Without a link, or when the link gives no value, the head says kNotCycling.
    head.Value_n16 = static_cast<int16_t>(kind ? *kind : kNotCycling);
    head.Value_n32 = ItemCount_n32p();
    std::vector<uint8_t> out;
    common::ByteWriter w(out);
    head.writeTo(w);
    w.bytes(body);
    return out;
}

void TPreviewCaseListView::Do_ItemChange_ToBXOG() {
    // A missing loggedIn link does not hold the message back; only one that answers no does.
    if (!links_.send || (links_.loggedIn && !links_.loggedIn())) return;
    const auto m = CaseListMessage();
    links_.send(m);
}

bool TPreviewCaseListView::store(viewers::RPreviewCaseInfo changed) {
    // The case is replaced before the list is sent, because the message reads the cases anew and
    // would otherwise carry the old value. A refused replacement sends nothing.
    if (!links_.replaceCase || !links_.replaceCase(std::move(changed))) return false;
    Do_ItemChange_ToBXOG();
    return true;
}

namespace {
// Returns a copy, so the stored case keeps its values until replaceCase accepts the changed one.
// An unknown id gives nullopt.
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
    // Called from the tile's own handler, the box already shows the value. For a call from
    // elsewhere it is brought into line here, under the lock, so that it does not report back as a
    // second edit.
    if (auto* item = itemOf(id); item && item->Checked_b8p() != checked) {
        item->Locked_b8m = true;
        item->CheckBox_tm->setChecked(checked);
        item->Locked_b8m = false;
    }
    c->Head_r.Checked_b8 = checked;
    return store(std::move(*c));
}

bool TPreviewCaseListView::CaseItemPlayTimeSet(int32_t seconds, uint64_t id) {
    // The upper end is the largest value the 16-bit field holds, so the cast further down loses
    // nothing: 70000 becomes 65535.
    const int32_t taken = std::clamp(seconds, kMinPlayTime, 65535);
    // Done before the case is looked up, so the box shows the limited value even when nothing
    // needs storing.
    if (auto* item = itemOf(id); item && item->PlayTime_u32p() != taken) {
        item->Locked_b8m = true;
        item->PlayTime_NumberBox_tm->setValue(taken);
        item->Locked_b8m = false;
    }
    auto c = copyOf(links_, id);
    // A spin box also ends editing when it merely loses focus. Comparing with the stored value
    // keeps such a visit from replacing the case and sending the list.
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
        // The box may already show the new tick, so it is set back to the stored state before the
        // refusal is reported.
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
    // The tile is already in line here; false means there was nothing to store or send, not that
    // the day was refused.
    if (c->Head_r.PlanEnabled_ab8[d] == checked) return false;
    c->Head_r.PlanEnabled_ab8[d] = checked;
    return store(std::move(*c));
}

bool TPreviewCaseListView::CaseWeekItemTimeSet(int day, uint32_t seconds, uint64_t id) {
    if (day < 0 || day >= static_cast<int>(viewers::kPlanDays)) return false;
    // As a reload would read it: past the end of the day means midnight.
    const uint32_t taken = seconds >= viewers::kSecondsPerDay ? 0 : seconds;
    // Compared with the time taken, not the one passed in, so a value past the end of the day
    // turns the cell to 00:00:00.
    if (auto* item = itemOf(id); item && item->GetPlanTime(day) != taken) {
        item->Locked_b8m = true;
        item->SetPlanTime(day, taken);
        item->Locked_b8m = false;
    }
    auto c = copyOf(links_, id);
    const auto d = static_cast<size_t>(day);
    // An unknown case or an unchanged time ends here, with nothing stored and nothing sent.
    if (!c || c->Head_r.Plans_au32[d] == taken) return false;
    c->Head_r.Plans_au32[d] = taken;
    return store(std::move(*c));
}

}  // namespace panel
