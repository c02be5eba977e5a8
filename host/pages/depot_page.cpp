/*
 * Shows a folder's files above the depot's files of one kind and passes work between the page and
 * its copy thread. A double-click or drop turns checked source rows into pending depot rows, each
 * tied by an id to a job for the worker. The worker's steps come back queued to the page's thread,
 * where applyStep finds the row by that id and recolours, completes or removes it. A third
 * sub-item marks a row as pending; refilling, duplicate checks and deletion all depend on it.
 */
#include "host/pages/depot_page.h"

#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <system_error>

#include "host/core/depot/depot_kinds.h"
#include "host/core/depot/material_depot_manager.h"
#include "host/core/devices/drag_controler.h"
#include "host/panel/kit/file_name_text.h"
#include "host/panel/kit/language_text.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace pages {
namespace {
const platform::Log gLog("depotpage");

constexpr int kSubName = 0;
constexpr int kSubPath = 1;
// Present only while a copy is pending, so a row with more than two sub-items is pending whatever
// the text; finishing the copy must remove it, not blank it.
constexpr int kSubPending = 2;
constexpr int kCaptionQuestion = 119;
constexpr int kDeleteCaption = 12;
constexpr int kScrollMargin = 80;
constexpr int32_t kTextFileName = 1980, kTextPath = 1981;
constexpr int kCheckColumnWidth = 28, kNameColumnWidth = 260, kPathColumnWidth = 400;
constexpr int kBottomRow = 40;

// The file types a list of the kind holds; the office list's group is the type - 2.
struct KindTypes {
    uint8_t first;
    uint8_t last;
};
constexpr KindTypes kKindTypes[] = {{0, 0}, {1, 1}, {2, 4}};

// Office type 3 gives group 1 and typeOf turns group 1 back into 3, so the two must change
// together. Videos and pictures have the single group 0.
int groupOf(int32_t kind, uint8_t fileType) { return kind == kDepotOffice ? fileType - 2 : 0; }
uint8_t typeOf(int32_t kind, int group) { return static_cast<uint8_t>(kind == kDepotOffice ? group + 2 : kind); }
// Video rows show picture 0, picture rows 1, office rows 2 to 4 by their type.
int imageOf(uint8_t fileType) { return fileType; }

QString pathText(const fs::path& path) { return panel::fileNameText(path); }
fs::path textPath(const QString& text) { return panel::fileNameOf(text); }
// The row's data pointer is used as a number and not dereferenced. Ids start at 1, so the null of
// a row without a job matches none.
uint64_t jobOf(const panel::TListView& list, int row) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(list.Data(row)));
}
}  // namespace

TMaterialDepotPage::TMaterialDepotPage(TMaterialDepotManager& depot, const TLanguageManager* language,
                                       QWidget* parent)
    : QWidget(parent),
      depot_(depot),
      language_(language),
      sourcesVI_(this),
      sourcesOffice_(this),
      depotVideo_(this),
      depotImage_(this),
      depotOffice_(this),
      progress_(this),
      label_(this),
      delete_(this) {
    for (auto* list : {&sourcesVI_, &sourcesOffice_, &depotVideo_, &depotImage_, &depotOffice_}) {
        // The caption column holds only the row's check box.
        list->AddColumn({}, kCheckColumnWidth);
        list->AddColumn(text(kTextFileName), kNameColumnWidth);
        list->AddColumn(text(kTextPath), kPathColumnWidth);
        list->SetCheckBoxes(true);
    }
    depotOffice_.SetGroupView(true);
    sourcesOffice_.SetGroupView(true);
    sourcesVI_.setObjectName(QStringLiteral("MaterialFiles_VI_ListView_tc"));
    sourcesOffice_.setObjectName(QStringLiteral("MaterialFiles_Office_ListView_tc"));
    for (auto* list : {&depotVideo_, &depotImage_, &depotOffice_}) {
        // Qt delivers the drag and drop events of a scroll area to its viewport, so both the
        // accept flag and the filter belong there rather than on the list.
        list->viewport()->setAcceptDrops(true);
        list->viewport()->installEventFilter(this);
    }
    sourcesVI_.OnDblClick = [this](panel::TListView&) { MaterialFiles_VI_ListView_tcDblClick(); };
    sourcesOffice_.OnDblClick = [this](panel::TListView&) { MaterialFiles_VI_ListView_tcDblClick(); };
    connect(&delete_, &QPushButton::clicked, this, [this] { MaterialDepot_Delete_Button_tcClick(); });
    progress_.hide();
    label_.hide();
    placeParts();
    showCaptions();
    QPointer<TMaterialDepotPage> self(this);
    worker_ = std::make_unique<TDepotCopyWorker>([self](const RCopyFileMsgInfo& info) {
        // Queued to the page's thread; a page already gone drops the step.
        QMetaObject::invokeMethod(
            self.data(), [self, info] { if (self) self->applyStep(info); }, Qt::QueuedConnection);
    });
}

// Joins the copy thread while the lists and the rest of the page still exist; jobs still waiting
// are dropped.
TMaterialDepotPage::~TMaterialDepotPage() { worker_.reset(); }

QString TMaterialDepotPage::text(int32_t number) const { return panel::languageText(language_, number); }

panel::TListView& TMaterialDepotPage::depotListOf(int32_t kind) {
    if (kind == kDepotPicture) return depotImage_;
    if (kind == kDepotOffice) return depotOffice_;
    return depotVideo_;
}

panel::TListView& TMaterialDepotPage::SourceList() { return kind_ == kDepotOffice ? sourcesOffice_ : sourcesVI_; }
panel::TListView& TMaterialDepotPage::DepotList() { return depotListOf(kind_); }

void TMaterialDepotPage::placeParts() {
    const int w = width();
    const int h = height();
    // At a height of 440 each list gets 200 and the bottom row starts at 400, with the progress
    // bar at 400 and the label at 420. A page lower than the bottom row gives the lists no height.
    const int half = std::max(0, h - kBottomRow) / 2;
    for (auto* list : {&sourcesVI_, &sourcesOffice_}) list->setGeometry(0, 0, w, half);
    for (auto* list : {&depotVideo_, &depotImage_, &depotOffice_})
        list->setGeometry(0, half, w, std::max(0, h - kBottomRow - half));
    progress_.setGeometry(0, h - kBottomRow, std::max(0, w - 120), 18);
    label_.setGeometry(0, h - kBottomRow / 2, std::max(0, w - 120), 18);
    delete_.setGeometry(w - 110, h - kBottomRow, 100, 36);
}

// The page takes the size of the page it covers, given after it is made.
void TMaterialDepotPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeParts();
}

// At each showing: the language may have changed since the last.
void TMaterialDepotPage::showCaptions() { delete_.setText(text(kDeleteCaption)); }

void TMaterialDepotPage::ShowKind(EDepotPageKind kind, const fs::path& sourceFolder) {
    kind_ = kind;
    showCaptions();
    for (auto* list : {&sourcesVI_, &sourcesOffice_, &depotVideo_, &depotImage_, &depotOffice_}) list->hide();
    SourceList().show();
    DepotList().show();
    RefreshSources(sourceFolder);
    // A refill would lose the rows still waiting for the copy thread.
    if (!pending(DepotList())) fillDepotList(DepotList(), kind);
}

void TMaterialDepotPage::RefreshSources(const fs::path& folder) {
    auto& list = SourceList();
    list.Clear();
    std::error_code ec;
    std::vector<fs::path> files;
    // An empty or unreadable folder sets ec and leaves the list empty. An error on the way ends
    // the scan but keeps the files found so far; typeEc is separate so that one file whose type
    // cannot be read is skipped without ending it.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    const auto types = kKindTypes[kind_];
    for (const auto& file : files) {
        const auto name = file.filename().string();
        // The first type that accepts the name wins, and the break gives a file at most one row; a
        // name no type accepts gets none.
        for (uint8_t type = types.first; type <= types.last; ++type) {
            if (!depot::acceptsName(depot::kDepotKinds[type], name)) continue;
            const int row = list.AddItem();
            list.SetSubItems(row, {QString::fromStdString(name), pathText(file)});
            list.SetImageIndex(row, imageOf(type));
            list.SetGroupID(row, groupOf(kind_, type));
            break;
        }
    }
}

void TMaterialDepotPage::fillDepotList(panel::TListView& list, int32_t kind) {
    list.Clear();
    const auto types = kKindTypes[kind];
    for (uint8_t type = types.first; type <= types.last; ++type) {
        const auto files = depot_.GetMaterialFileList(type);
        if (!files) continue;
        for (const auto& file : *files) {
            const int row = list.AddItem();
            list.SetSubItems(row, {QString::fromStdString(file.filename().string()), pathText(file)});
            list.SetImageIndex(row, imageOf(type));
            list.SetGroupID(row, groupOf(kind, type));
        }
    }
}

bool TMaterialDepotPage::pending(const panel::TListView& list) const {
    for (int row = 0; row < list.Count(); ++row)
        if (list.SubItems(row).size() > kSubPending) return true;
    return false;
}

int TMaterialDepotPage::rowOfJob(panel::TListView& list, uint64_t id) const {
    for (int row = 0; row < list.Count(); ++row)
        if (jobOf(list, row) == id && list.SubItems(row).size() > kSubPending) return row;
    return -1;
}

bool TMaterialDepotPage::ask(int32_t first, const QString& name, int32_t second) {
    const QString question = text(first) + " (" + name + ") ，" + text(second) + "？";
    return Ask && Ask(text(kCaptionQuestion), question);
}

// The drag carries its source widget, or, from a drag that began elsewhere
// in the program's drag object, the source's object name.
bool TMaterialDepotPage::fromShownSourceList(const QDropEvent& event) const {
    const panel::TListView& sources = kind_ == kDepotOffice ? sourcesOffice_ : sourcesVI_;
    if (event.source()) return event.source() == &sources;
    const QMimeData* data = event.mimeData();
    return data && data->hasFormat(kDragControlMimeType) &&
           QString::fromUtf8(data->data(kDragControlMimeType)) == sources.objectName();
}

// A drop is the source list's double-click: the same copies, the same questions.
bool TMaterialDepotPage::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto& drop = static_cast<QDropEvent&>(*event);
    const bool shownList = watched == DepotList().viewport();
    // A refused drag is ignored but still consumed, so the list's own drop handling does not see
    // it.
    if (!shownList || !fromShownSourceList(drop)) {
        drop.ignore();
        return true;
    }
    drop.acceptProposedAction();
    if (type == QEvent::Drop) MaterialFiles_VI_ListView_tcDblClick();
    return true;
}

void TMaterialDepotPage::MaterialFiles_VI_ListView_tcDblClick() {
    auto& sources = SourceList();
    auto& target = DepotList();
    if (!target.isVisibleTo(this)) return;
    bool anyChecked = false;
    for (int row = 0; row < sources.Count(); ++row) anyChecked = anyChecked || sources.Checked(row);
    if (!anyChecked) {
        if (sources.ItemIndex() < 0) return;
        sources.SetChecked(sources.ItemIndex(), true);
    }
    for (int row = 0; row < sources.Count(); ++row) {
        if (!sources.Checked(row)) continue;
        // The check goes before the copy is queued, so a row whose replacement is refused, or
        // whose file is already pending, does not stay checked either.
        sources.SetChecked(row, false);
        queueCopy(target, row);
    }
    const int selected = target.ItemIndex();
    // queueCopy makes the row it queued the current one, so after several copies this is the last
    // of them. In a viewport 300 high, a row whose bottom is below 220 is moved to the centre.
    if (selected >= 0) {
        const QRect area = target.RowRect(selected);
        if (area.bottom() > target.viewport()->height() - kScrollMargin)
            target.scrollToItem(target.topLevelItem(selected), QAbstractItemView::PositionAtCenter);
    }
}

// Gives one checked source row a depot row and a job. All the early returns come before the row is
// written, so a refusal or a duplicate changes neither the list nor the queue.
void TMaterialDepotPage::queueCopy(panel::TListView& target, int sourceRow) {
    auto& sources = SourceList();
    const QStringList sub = sources.SubItems(sourceRow);
    if (sub.size() <= kSubPath) return;
    const int group = sources.GroupID(sourceRow);
    int found = -1;
    // A file counts as the same when group and name match; the source path plays no part, so two
    // files of one name from different folders meet in one depot row.
    for (int row = 0; row < target.Count() && found < 0; ++row)
        if (target.GroupID(row) == group && target.SubItems(row).value(kSubName) == sub[kSubName]) found = row;
    bool replace = false;
    if (found >= 0) {
        if (target.SubItems(found).size() > kSubPending) return;  // already on its way
        if (!ask(1750, sub[kSubName], 1751)) return;
        replace = true;
    }
    const int row = found >= 0 ? found : target.AddItem();
    const uint64_t id = nextJob_++;
    // Until the copy is done the path column holds the source path; kCopyDone puts the depot path
    // there.
    target.SetSubItems(row, {sub[kSubName], sub[kSubPath], "0"});
    target.SetImageIndex(row, sources.ImageIndex(sourceRow));
    target.SetGroupID(row, group);
    target.SetItemColor(row, kWaitingColor);
    target.SetData(row, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    target.SetItemIndex(row);
    // Resolved here, on the calling thread, and carried in the job, so the worker does not ask the
    // manager. For group 1 of the office list the type is 3.
    const auto folder = depot_.GetMaterialDepotPath(typeOf(kind_, group));
    worker_->Add({id, kind_, textPath(sub[kSubPath]), folder, replace});
}

void TMaterialDepotPage::MaterialDepot_Delete_Button_tcClick() {
    auto& list = DepotList();
    bool anyChecked = false;
    for (int row = 0; row < list.Count(); ++row) anyChecked = anyChecked || list.Checked(row);
    if (!anyChecked) {
        if (list.ItemIndex() < 0) return;
        list.SetChecked(list.ItemIndex(), true);
    }
    // One question covers all checked rows. Cancel, or an unset Ask, deletes nothing and leaves
    // the checks.
    if (!(Ask && Ask(text(kCaptionQuestion), text(1749) + "？"))) return;
    // The index moves on only past rows that stay. After DeleteItem the next row has the same
    // index: with rows 0 to 2, deleting 1 brings the old 2 to 1, which is looked at next.
    for (int row = 0; row < list.Count();) {
        if (!list.Checked(row)) {
            ++row;
            continue;
        }
        list.SetChecked(row, false);
        const QStringList sub = list.SubItems(row);
        if (sub.size() > kSubPending) {
            // The thread may have taken a waiting row already: then it is in copy.
            if (sub[kSubPending] == "1" || !worker_->Withdraw(jobOf(list, row))) {
                const QString notice = text(1747) + " (" + sub[kSubName] + ") ，" + text(1748) + "！";
                if (Tell) Tell(text(kCaptionQuestion), notice);
                ++row;
                continue;
            }
            list.DeleteItem(row);
            continue;
        }
        // Only a file of the kind's own depot folder is deleted; the manager checks.
        if (!depot_.DeleteMaterialFile(textPath(sub.value(kSubPath)), typeOf(kind_, list.GroupID(row))))
            gLog.warnEvery(std::chrono::seconds(10), "depot file %s not deleted: outside the depot",
                           sub.value(kSubPath).toStdString().c_str());
        list.DeleteItem(row);
    }
}

// Runs on the page's thread through the queued call. The list comes from the step's kind, not the
// shown one, so a video copy updates its row while pictures are shown. Only the hide step, which
// belongs to no job, carries 255.
void TMaterialDepotPage::applyStep(const RCopyFileMsgInfo& info) {
    auto& list = depotListOf(info.Kind_n32 == 255 ? kind_ : info.Kind_n32);
    const int row = info.Command_n32 == kCopyHide ? -1 : rowOfJob(list, info.Job);
    switch (info.Command_n32) {
        case kCopyShowFile:
            // The bar counts in int: capped at INT32_MAX KiB, about 2 TiB, a larger file fills the
            // range instead of wrapping to a negative number.
            progress_.setRange(0, static_cast<int>(std::min<int64_t>(info.Position_n32, INT32_MAX)));
            progress_.setValue(0);
            if (row >= 0) label_.setText(QString::fromStdString(textPath(list.SubItems(row)[kSubPath]).filename().string()));
            progress_.show();
            label_.show();
            break;
        case kCopyStarted:
            if (row >= 0) {
                list.SetSubItem(row, kSubPending, "1");
                list.SetItemColor(row, kCopyingColor);
            }
            break;
        case kCopyProgress:
            progress_.setValue(static_cast<int>(std::min<int64_t>(info.Position_n32, INT32_MAX)));
            break;
        case kCopyDone:
            if (row >= 0) {
                list.SetSubItem(row, kSubPath, pathText(info.DepotFile));
                // Removing the third sub-item ends the pending state: rowOfJob stops finding the
                // row, ShowKind may refill the list, and the delete button now goes for the depot
                // file instead of the job.
                list.RemoveSubItem(row, kSubPending);
                list.SetItemColor(row, list.Color());
                list.SetData(row, nullptr);
            }
            break;
        case kCopyDropRow:
            if (row >= 0) list.DeleteItem(row);
            break;
        case kCopyHide:
            progress_.hide();
            label_.hide();
            label_.clear();
            break;
        default: break;
    }
    // Called last, so the listener sees the rows and the bar as the step left them, even when the
    // step had no row.
    if (OnCopyStep) OnCopyStep(info);
}

}  // namespace pages
