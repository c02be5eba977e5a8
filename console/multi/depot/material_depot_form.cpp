/*
 * Shows a host's depot beside the operator's local folders and moves files into the depot from a
 * worker thread. Adding rows marks them as waiting, syncJobs() rebuilds a page's part of the
 * shared job list from those rows, and the worker takes jobs from it page by page through the
 * depot manager. Transfer states come back as posted messages that onDelivery() turns into row
 * texts, colours and the progress bar, while the worker waits for each to be handled. Jobs, bar
 * flags, the form pointer and the alive flag are shared under one lock, and the form must clear
 * alive before it joins the worker.
 */
#include "console/multi/depot/material_depot_form.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>
#include <optional>
#include <system_error>

#include "common/config/language_manager.h"
#include "console/controls/png_button.h"
#include "console/multi/depot/office_file_list_view.h"
#include "host/core/depot/depot_kinds.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/list_view.h"
#include "host/panel/kit/shell_tree_view.h"
#include "platform/log.h"
#include "platform/text.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const platform::Log gLog("console.depotform");

constexpr int kWidth = 1367;
constexpr int kHeight = 725;
constexpr int kTreeWidth = 400;
constexpr int kScrollMargin = 80;
constexpr int32_t kNewColor = 0x000000FF;       // red, as 0x00BBGGRR
constexpr int32_t kTransferColor = 0x0000FFFF;  // yellow
const QString kPageButton = QStringLiteral("CycleTeam_FunctionBar_Botton_");
const QString kAddButton = QStringLiteral("MaterialDepot_Add_");

// The file type an upload of the page sends (office files all go as 4) and
// the one a delete names (the office page is 2).
uint8_t uploadType(int page) { return page == 2 ? 4 : static_cast<uint8_t>(page); }
uint8_t deleteType(int page) { return static_cast<uint8_t>(page); }

// The row id is stored as the pointer value itself, so the pointer must not be dereferenced. It
// also limits ids to the width of a pointer.
void* idData(uint64_t id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }
uint64_t idOf(void* data) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data)); }

// Accepts both separators, because depot paths come in the host's form and local ones in the
// console's. For "D:\a\b.mp4" the last cut is at 4, giving "b.mp4"; with no separator the cut is
// -1 and the whole text is returned.
QString namePart(const QString& path) {
    const auto cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// The file's kind (0..4) by its whole extension; -1 for none.
int kindOf(const fs::path& file) {
    const auto name = file.filename().string();
    for (const auto& kind : depot::kDepotKinds)
        if (depot::acceptsName(kind, name)) return kind.fileType;
    return -1;
}

// Sub item 0 is the name, 1 the full path and 2 the transfer state. A row without a third item is
// idle and gives an empty string, which the callers read as free to replace or delete.
QString status(const panel::TListView& list, int row) {
    const auto items = list.SubItems(row);
    return items.size() > 2 ? items[2] : QString();
}

// Takes drops of one list's rows on another's viewport.
class DropFilter : public QObject {
public:
    // The target is the QObject parent, so the filter is deleted with the widget it watches and
    // needs no other owner.
    DropFilter(QWidget* target, const QWidget* source, std::function<void()> dropped)
        : QObject(target), target_(target), source_(source), dropped_(std::move(dropped)) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::DragEnter && e->type() != QEvent::DragMove && e->type() != QEvent::Drop) return false;
        auto* drop = static_cast<QDropEvent*>(e);
        // A drag from elsewhere, such as another page's list or another program, is refused.
        // Returning true also keeps the event from the viewport's own handler, which might decide
        // differently.
        if (panel::dragSourceOf(*drop, *target_) != source_) {
            drop->ignore();
            return true;
        }
        // Qt sends the moves and the drop only after the enter was accepted, so all three event
        // types are accepted here and just the drop runs the action.
        drop->acceptProposedAction();
        if (e->type() == QEvent::Drop) dropped_();
        return true;
    }

private:
    QWidget* target_;
    const QWidget* source_;
    std::function<void()> dropped_;
};

}  // namespace

// ---- the worker

TThread_InDepot_MaterialFiles::TThread_InDepot_MaterialFiles(std::shared_ptr<RDepotTransfers> shared,
                                                             const TMaterialDepotManager& depot, PZRPWInfo host,
                                                             std::chrono::milliseconds period)
    : shared_(std::move(shared)), depot_(depot), host_(std::move(host)), period_(period),
      thread_([this](std::stop_token stop) {
          // The thread starts inside the initializer list, so the members it uses must be
          // initialised before it. An exception that left this function would end the whole
          // process, hence the catch around the loop.
          try {
              run(stop);
          } catch (const std::exception& e) {
              gLog.warn("depot transfers: %s", e.what());
          }
          // Reached after a normal end and after a caught exception alike, so WaitFor() doesn't
          // wait out its time on a worker that failed.
          std::lock_guard lock(endLock_);
          done_ = true;
          ended_.notify_all();
      }) {}

TThread_InDepot_MaterialFiles::~TThread_InDepot_MaterialFiles() { thread_.request_stop(); }

// The predicate covers a worker that ended before the call as well as spurious wakes. False means
// the time ran out with the thread still running.
bool TThread_InDepot_MaterialFiles::WaitFor(std::chrono::milliseconds within) {
    std::unique_lock lock(endLock_);
    return ended_.wait_for(lock, within, [&] { return done_; });
}

void TThread_InDepot_MaterialFiles::run(std::stop_token stop) {
    // Looked at between the steps of the loop: a cleared alive flag or a stop request ends the
    // worker at the next check. The lock is held for the look alone, so the form can take it in
    // between.
    auto alive = [&] {
        std::lock_guard lock(shared_->lock);
        return shared_->alive && !stop.stop_requested();
    };
    while (alive()) {
        // Sleeps in slices so that closing is noticed within about 25 ms instead of a whole
        // period. A period that isn't a multiple of 25 is rounded up: 60 ms gives three slices, 75
        // ms.
        for (auto waited = 0ms; waited < period_ && alive(); waited += 25ms) std::this_thread::sleep_for(25ms);
        for (int page = 0; page < kDepotPageCount && alive(); ++page) {
            // Ids already tried in this round. A job still listed after its transfer is passed
            // over until the next round; without this the loop would pick the same one again at
            // once and never reach the next page.
            std::vector<uint64_t> tried;
            bool any = false;
            for (;;) {
                std::optional<RDepotJob> job;
                {
                    std::lock_guard lock(shared_->lock);
                    for (const auto& j : shared_->jobs)
                        if (j.Page_n32 == page && std::find(tried.begin(), tried.end(), j.ID_u64) == tried.end()) {
                            // Copied, because the form replaces the page's jobs while the transfer
                            // runs, which would leave a reference dangling.
                            job = j;
                            break;
                        }
                }
                if (!job || !alive()) break;
                any = true;
                tried.push_back(job->ID_u64);
                transfer(*job, stop);
            }
            bool shown = false;
            {
                std::lock_guard lock(shared_->lock);
                shown = shared_->barShown[static_cast<size_t>(page)];
            }
            // The bar is taken down by the first round that finds no job for the page, not by the
            // end of a transfer, so it doesn't flicker between files. Id 0 marks a message about
            // the page rather than a row.
            if (!any && shown) deliver({0, page, -2, 0, 0, {}}, stop);
        }
    }
}

// The event runs inside the transfer call and returns only when the form has handled the state, so
// a transfer advances in step with the window. The result goes unused by run(), since the row
// changes through the delivered states.
bool TThread_InDepot_MaterialFiles::transfer(const RDepotJob& job, std::stop_token stop) {
    const uint8_t type = uploadType(job.Page_n32);
    auto event = [&](uint8_t, int32_t total, int32_t done, int32_t state, void*) {
        deliver({job.ID_u64, job.Page_n32, state, total, done, {}}, stop);
    };
    if (job.Upload_b8)
        return depot_.InDepot_ClientMaterialFile(host_, fs::path(platform::fileNameFromUtf16(job.Path_s16)), type, event,
                                                 nullptr);
    return depot_.InDepot_ZRPWMaterialFile(host_, job.Path_s16, type, event, nullptr);
}

void TThread_InDepot_MaterialFiles::deliver(const RDepotDelivery& d, std::stop_token stop) {
    auto delivery = d;
    // Each delivery gets its own flag, shared by both sides. The worker keeps its reference before
    // the payload is moved away, so the flag outlives the message.
    delivery.Done_b8 = std::make_shared<std::atomic<bool>>(false);
    const auto done = delivery.Done_b8;
    {
        // Checking alive and posting happen under one lock. The form's destructor clears alive
        // under the same lock, so the pointer can't go stale between the check and the post.
        std::lock_guard lock(shared_->lock);
        if (!shared_->alive) return;
        platform::postMessage(shared_->form, kMsgDepotDelivery, 0, 0, platform::makePayload(std::move(delivery)));
    }
    // Waits without holding the lock, because the handler takes it itself and would otherwise
    // block forever. The wait ends when the message was handled, a stop was requested or the form
    // is going away.
    for (;;) {
        if (*done || stop.stop_requested()) return;
        {
            std::lock_guard lock(shared_->lock);
            if (!shared_->alive) return;
        }
        std::this_thread::sleep_for(25ms);
    }
}

// ---- the form

TMaterialDepotManagerForm::TMaterialDepotManagerForm(TMaterialDepotManager& depot, PZRPWInfo host,
                                                     QWidget* mainForm, Settings settings)
    : QDialog(mainForm, Qt::FramelessWindowHint | Qt::Dialog), depot_(depot), host_(std::move(host)),
      mainForm_(mainForm), settings_(std::move(settings)) {
    registerDepotPictures();
    setModal(true);
    // 240 of 255 is about 94 percent opaque.
    setWindowOpacity(240.0 / 255.0);
    resize(kWidth, kHeight);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(16);
    setFont(f);
    setStyleSheet(QStringLiteral("QDialog { background: #30343a; } QLabel { color: white; }"));
    build();
    // Puts the dialog's centre on the main window's: at 1367 x 725 the corner lies 683 left of and
    // 362 above that centre.
    if (mainForm) move(mainForm->geometry().center() - rect().center());
    // The route and the form pointer are set before the worker starts, as its first delivery needs
    // both.
    table_.route(kMsgDepotDelivery, [this](platform::MessageEvent& e) { onDelivery(e); });
    {
        std::lock_guard lock(shared_->lock);
        shared_->form = this;
    }
    Thread_InDepot_MaterialFiles_tm =
        std::make_unique<TThread_InDepot_MaterialFiles>(shared_, depot_, host_, settings_.workerPeriod);
}

// alive is cleared first because the worker may be waiting for this very thread to handle a
// delivery. Joining before that would leave each waiting for the other. The lock is released
// before the join, since the worker needs it to see the change.
TMaterialDepotManagerForm::~TMaterialDepotManagerForm() {
    {
        std::lock_guard lock(shared_->lock);
        shared_->alive = false;
        shared_->form = nullptr;
    }
    Thread_InDepot_MaterialFiles_tm.reset();  // joins: it never waits on a form that went
}

// Without a language manager every text is empty, so the window still works but has no captions.
QString TMaterialDepotManagerForm::text(int number) const {
    return settings_.language ? QString::fromStdU16String(settings_.language->GetItemName(number)) : QString();
}

// A caller's Ask replaces the message box, so the question can be answered without a modal window.
// tell() does the same with Tell.
bool TMaterialDepotManagerForm::ask(const QString& question) {
    if (settings_.Ask) return settings_.Ask(text(119), question);
    return QMessageBox::question(this, text(119), question) == QMessageBox::Yes;
}

void TMaterialDepotManagerForm::tell(const QString& notice) {
    if (settings_.Tell) return settings_.Tell(text(119), notice);
    QMessageBox::information(this, text(119), notice);
}

namespace {
constexpr int kPageCaptions[kDepotPageCount] = {515, 1718, 1792};
}

// Sets again the texts that build() set first, so a change of language shows without rebuilding
// the window.
void TMaterialDepotManagerForm::ShowObjectCaption() {
    for (int p = 0; p < kDepotPageCount; ++p) {
        const auto& page = pages_[static_cast<size_t>(p)];
        if (page.button) page.button->Caption_tp()->setText(text(kPageCaptions[p]));
        if (page.title) page.title->setText(text(1734));
        if (page.remove) page.remove->setText(text(12));
    }
}

void TMaterialDepotManagerForm::build() {
    tree_ = settings_.roots.empty() ? new panel::TNewShellTreeView(this)
                                    : new panel::TNewShellTreeView(this, settings_.roots);
    tree_->setGeometry(10, 50, kTreeWidth, kHeight - 60);
    tree_->OnChange = [this](panel::TNewShellTreeView& t) { ShowFolder(platform::fileNameFromUtf16(t.Path().toStdU16String())); };
    const int left = kTreeWidth + 20;
    for (int p = 0; p < kDepotPageCount; ++p) {
        auto& page = pages_[static_cast<size_t>(p)];
        page.button = new TPNGButton(this);
        page.button->setGeometry(left + p * 115, 10, 115, 36);
        page.button->SetResourceName_s16p(kPageButton + "1");
        page.button->Caption_tp()->setText(text(kPageCaptions[p]));
        page.button->OnClick_fm = [this, p](TPNGButton&) { SelectPage(p); };
        // The selected page's button keeps picture 3, so hovering changes the pictures of the
        // other two only.
        page.button->OnMouseEnter_fm = [this, p](TPNGButton& b) {
            if (p != page_) b.SetResourceName_s16p(kPageButton + "2");
        };
        page.button->OnMouseLeave_fm = [this, p](TPNGButton& b) {
            if (p != page_) b.SetResourceName_s16p(kPageButton + "1");
        };

        page.panel = new QWidget(this);
        page.panel->setGeometry(left, 50, kWidth - left - 10, kHeight - 60);
        auto* splitter = new QSplitter(Qt::Vertical, page.panel);
        splitter->setGeometry(0, 0, page.panel->width(), page.panel->height() - 24);
        // Makes both the local and the depot list of a page, so their sub items have the same
        // layout and AddToDepot() can carry name and path across. Grouping is on for the office
        // page, which holds three file types in one list.
        auto makeList = [&](QWidget* parent) {
            auto* list = new panel::TListView(parent);
            list->SetCheckBoxes(true);
            list->AddColumn(QString(), 100);
            list->AddColumn(QString(), 380);
            list->SetGroupView(p == 2);
            return list;
        };
        static const char* const kNames[] = {"Video", "Image", "Office"};
        page.local = makeList(splitter);
        page.local->setObjectName(QStringLiteral("%1_ListView_tc").arg(kNames[p]));
        page.local->OnDblClick = [this](panel::TListView&) { AddToDepot(); };
        auto* lower = new QWidget(splitter);
        auto* title = page.title = new QLabel(text(1734), lower);
        title->setGeometry(0, 0, 300, 32);
        auto* add = new TPNGButton(lower);
        add->setGeometry(310, 0, 32, 32);
        add->SetResourceName_s16p(kAddButton + "1");
        add->OnMouseEnter_fm = [](TPNGButton& b) { b.SetResourceName_s16p(kAddButton + "2"); };
        add->OnMouseLeave_fm = [](TPNGButton& b) { b.SetResourceName_s16p(kAddButton + "1"); };
        add->OnMouseDown_fm = [](TPNGButton& b, QMouseEvent&) { b.SetResourceName_s16p(kAddButton + "3"); };
        add->OnMouseUp_fm = [](TPNGButton& b, QMouseEvent&) { b.SetResourceName_s16p(kAddButton + "2"); };
        add->OnClick_fm = [this](TPNGButton&) { AddToDepot(); };
        auto* del = page.remove = new QPushButton(text(12), lower);
        del->setGeometry(350, 0, 100, 32);
        QObject::connect(del, &QPushButton::clicked, [this] { DeleteFromDepot(); });
        page.depot = makeList(lower);
        page.depot->setGeometry(0, 36, page.panel->width(), 240);
        page.depot->setObjectName(QStringLiteral("Depot_%1_ListView_tc").arg(kNames[p]));
        // The source is this page's own local list, so a video can't be dropped into the image
        // depot.
        new DropFilter(page.depot->viewport(), page.local, [this] { AddToDepot(); });
        splitter->addWidget(page.local);
        splitter->addWidget(lower);
        page.progress = new QProgressBar(page.panel);
        page.progress->setGeometry(0, page.panel->height() - 22, page.panel->width(), 20);
        // In Qt a range of 0 to 0 shows a busy bar without a percentage; the start of a transfer
        // sets a real range.
        page.progress->setRange(0, 0);
        page.progress->hide();
    }
    // Comes last because it touches the button and panel of every page.
    SelectPage(0);
}

void TMaterialDepotManagerForm::SelectPage(int page) {
    if (page < 0 || page >= kDepotPageCount) return;
    page_ = page;
    for (int p = 0; p < kDepotPageCount; ++p) {
        auto& pg = pages_[static_cast<size_t>(p)];
        pg.button->Selected_b8m = p == page;
        pg.button->SetResourceName_s16p(kPageButton + (p == page ? "3" : "1"));
        pg.panel->setVisible(p == page);
    }
}

// Fills the depot lists from copies of the manager's lists; a host without a record gives empty
// ones. Types 0 and 1 have pages of their own and 2 to 4 share page 2 as groups 0 to 2, so Excel,
// type 4, becomes group 2 there.
void TMaterialDepotManagerForm::FormShow() {
    const uint64_t id = host_ ? host_->Head_r.ID_u64 : 0;
    for (auto& page : pages_) page.depot->Clear();
    for (uint8_t type = 0; type < depot::kFileTypeCount; ++type) {
        const int p = std::min<int>(type, 2);
        auto* list = pages_[static_cast<size_t>(p)].depot;
        for (const auto& path : depot_.GetMaterialFileList(id, type).value_or(console::DepotList{})) {
            const auto full = QString::fromStdU16String(path);
            const int row = list->AddItem();
            list->SetSubItems(row, {namePart(full), full});
            list->SetImageIndex(row, type);
            // Ids come from one counter for all pages. Deliveries name a row by id because its
            // index shifts when rows above it are deleted.
            list->SetData(row, idData(nextId_++));
            if (p == 2) list->SetGroupID(row, type - 2);
        }
    }
}

void TMaterialDepotManagerForm::ShowFolder(const fs::path& folder) {
    // Cleared before the checks, so a folder that is refused shows empty lists instead of the
    // previous folder's files.
    for (auto& page : pages_) page.local->Clear();
    std::error_code ec;
    // Folders under the console's own MaterialFiles are refused: they hold copies fetched from
    // hosts, not files to offer for upload.
    if (folder.empty() || !fs::is_directory(folder, ec) || depot_.IsDepotPath(folder)) return;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec)) files.push_back(e.path());
    // The directory iterator gives no particular order, so the paths are sorted to keep the rows
    // stable.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const int kind = kindOf(file);
        if (kind < 0) continue;
        const int p = std::min(kind, 2);
        auto* list = pages_[static_cast<size_t>(p)].local;
        const auto full = QString::fromStdU16String(platform::fileNameToUtf16(file.native()));
        const int row = list->AddItem();
        list->SetSubItems(row, {namePart(full), full});
        list->SetImageIndex(row, kind);
        if (p == 2) list->SetGroupID(row, kind - 2);
    }
}

void TMaterialDepotManagerForm::AddToDepot() {
    auto& page = pages_[static_cast<size_t>(page_)];
    auto* local = page.local;
    auto* depotList = page.depot;
    std::vector<int> rows;
    for (int r = 0; r < local->Count(); ++r)
        if (local->Checked(r)) rows.push_back(r);
    // With nothing checked the current row is taken, which is what makes a double click or a plain
    // drag of one row work.
    if (rows.empty() && local->ItemIndex() >= 0) rows.push_back(local->ItemIndex());
    int selected = -1;
    for (const int r : rows) {
        local->SetChecked(r, false);
        const auto items = local->SubItems(r);
        if (items.size() < 2) continue;
        const QString& name = items[0];
        const int group = local->GroupID(r);
        int existing = -1;
        // A row counts as the same file when its name matches exactly. On the office page the
        // group must match too, so equal names of different office types stay separate.
        for (int d = 0; d < depotList->Count(); ++d) {
            const auto di = depotList->SubItems(d);
            if (!di.isEmpty() && di[0] == name && (page_ != 2 || depotList->GroupID(d) == group)) {
                existing = d;
                break;
            }
        }
        if (existing >= 0) {
            // The row still waits or is in transfer, so it is left alone without a question.
            if (!status(*depotList, existing).isEmpty()) continue;
            if (!ask(QStringLiteral("%1 ( %2 ) %3?").arg(text(1874), name, text(1751)))) continue;
        }
        const int row = existing >= 0 ? existing : depotList->AddItem();
        depotList->SetSubItems(row, {name, items[1], depotstatus::kUploadWaiting});
        depotList->SetImageIndex(row, local->ImageIndex(r));
        if (page_ == 2) depotList->SetGroupID(row, group);
        // A replaced row gets a new id as well, so the worker sees a new job and a late delivery
        // for the old id finds no row.
        depotList->SetData(row, idData(nextId_++));
        depotList->SetItemColor(row, kNewColor);
        selected = row;
    }
    if (selected >= 0) {
        depotList->SetItemIndex(selected);
        // Scrolls so that the last added row ends at least 80 pixels above the lower edge. With a
        // height of 240 the room is 160, and a row ending at 200 raises the scroll value by 40.
        const int bottom = depotList->RowRect(selected).bottom();
        const int room = depotList->height() - kScrollMargin;
        if (bottom > room) depotList->verticalScrollBar()->setValue(depotList->verticalScrollBar()->value() + bottom - room);
    }
    syncJobs(page_);
}

void TMaterialDepotManagerForm::DeleteFromDepot() {
    auto* list = pages_[static_cast<size_t>(page_)].depot;
    // Ids are collected instead of row numbers: each deletion moves the rows below it up, and
    // deliveries can change the list while the question is open.
    std::vector<uint64_t> ids;
    for (int r = 0; r < list->Count(); ++r)
        if (list->Checked(r)) ids.push_back(idOf(list->Data(r)));
    if (ids.empty() && list->ItemIndex() >= 0) ids.push_back(idOf(list->Data(list->ItemIndex())));
    if (ids.empty() || !ask(text(1749) + QStringLiteral("？"))) return;
    const uint64_t hostId = host_ ? host_->Head_r.ID_u64 : 0;
    for (const uint64_t id : ids) {
        const int r = rowOf(page_, id);
        if (r < 0) continue;
        list->SetChecked(r, false);
        const auto items = list->SubItems(r);
        if (items.size() < 2) continue;
        // A file with a transfer state is reported and kept, so no row vanishes under the worker.
        // That is also why the job list needs no update after deleting.
        if (!status(*list, r).isEmpty()) {
            tell(QStringLiteral("%1 (%2) ，%3！").arg(text(1747), items[0], text(1748)));
            continue;
        }
        // The row and the local companions go only after the host's delete succeeded; on failure
        // everything stays as it was.
        if (!depot_.Delete_ZRPWMaterialFile(host_, items[0].toStdU16String(), deleteType(page_))) continue;
        list->DeleteItem(r);
        // Video and image files have a thumbnail and an information file locally, office files
        // have none. Both suffixes are appended to the full name, extension included, and a
        // companion that doesn't exist is no error.
        if (page_ < 2) {
            const auto ext = depot_.LocalFolderOfKind(
                hostId, depot::transferKindOf(static_cast<uint8_t>(page_), depot::Companion::Thumbnail));
            if (const auto name = localFileName(items[0].toStdU16String()); name && !ext.empty()) {
                std::error_code ec;
                for (const auto suffix : {depot::kThumbnailSuffix, depot::kInformationSuffix}) {
                    auto file = ext / *name;
                    file += std::string(suffix);
                    fs::remove(file, ec);
                }
            }
        }
    }
}

// Gives -1 when the row was deleted or has received a new id since; callers must check for it.
int TMaterialDepotManagerForm::rowOf(int page, uint64_t id) const {
    const auto* list = pages_[static_cast<size_t>(page)].depot;
    for (int r = 0; r < list->Count(); ++r)
        if (idOf(list->Data(r)) == id) return r;
    return -1;
}

// The rows are the truth and the job list is derived from them. Only the two waiting states make a
// job, so one leaves the list as soon as its start is shown. The page's old jobs are swapped for
// the new ones under one lock, and those of other pages stay.
void TMaterialDepotManagerForm::syncJobs(int page) {
    const auto* list = pages_[static_cast<size_t>(page)].depot;
    std::vector<RDepotJob> jobs;
    for (int r = 0; r < list->Count(); ++r) {
        const auto s = status(*list, r);
        if (s != depotstatus::kUploadWaiting && s != depotstatus::kCopyWaiting) continue;
        jobs.push_back({idOf(list->Data(r)), page, s == depotstatus::kUploadWaiting,
                        list->SubItems(r)[1].toStdU16String(), false});
    }
    std::lock_guard lock(shared_->lock);
    std::erase_if(shared_->jobs, [&](const RDepotJob& j) { return j.Page_n32 == page; });
    shared_->jobs.insert(shared_->jobs.end(), jobs.begin(), jobs.end());
}

void TMaterialDepotManagerForm::onDelivery(platform::MessageEvent& e) {
    auto* d = e.payloadAs<RDepotDelivery>();
    if (!d) return;
    // Sets the flag on each way out from here, the early return for a bad page included, since the
    // worker stands still until then. It fires after syncJobs(), so the worker's next look finds
    // the updated jobs.
    struct Done {
        std::shared_ptr<std::atomic<bool>> flag;
        ~Done() {
            if (flag) *flag = true;
        }
    } done{d->Done_b8};
    ++deliveries_;
    if (d->Page_n32 < 0 || d->Page_n32 >= kDepotPageCount) return;
    auto& page = pages_[static_cast<size_t>(d->Page_n32)];
    // Mirrors the bar's state into the shared flags, because the worker must not ask a widget from
    // its own thread.
    auto setShown = [&](bool shown) {
        page.progress->setVisible(shown);
        std::lock_guard lock(shared_->lock);
        shared_->barShown[static_cast<size_t>(d->Page_n32)] = shown;
    };
    const int row = d->ID_u64 ? rowOf(d->Page_n32, d->ID_u64) : -1;
    switch (d->State_n32) {
        case kDeliverStart:
            // A maximum of 0 would turn the bar into the busy display, so at least 1 is used.
            page.progress->setRange(0, std::max(d->Max_n32, 1));
            page.progress->setValue(0);
            setShown(true);
            if (row >= 0) {
                const auto s = status(*page.depot, row);
                page.depot->SetSubItem(row, 2, s == depotstatus::kCopyWaiting ? depotstatus::kCopying
                                                                              : depotstatus::kUploading);
                page.depot->SetItemColor(row, kTransferColor);
            }
            break;
        case kDeliverProgress:
            // QProgressBar ignores a value outside its range, so a position past the end is cut to
            // the maximum instead of leaving the bar where it was.
            page.progress->setValue(std::min(d->Position_n32, page.progress->maximum()));
            break;
        case kDeliverDone:
            page.progress->setValue(page.progress->maximum());
            if (row >= 0) {
                // Without its third item the row is idle again and can be replaced or deleted. The
                // bar stays until the worker reports the page as idle.
                page.depot->RemoveSubItem(row, 2);
                page.depot->SetItemColor(row, page.depot->Color());
            }
            break;
        case kDeliverFailed:
            // With the row gone, the syncJobs() below builds no job for it, so a failed file isn't
            // tried again.
            if (row >= 0) page.depot->DeleteItem(row);
            page.progress->setRange(0, 0);
            page.progress->setValue(0);
            break;
        case -2:
            page.progress->setRange(0, 0);
            setShown(false);
            break;
        default:
            break;
    }
    syncJobs(d->Page_n32);
    if (settings_.Delivered) settings_.Delivered(*d);
}

bool TMaterialDepotManagerForm::transferShown() const {
    return std::any_of(pages_.begin(), pages_.end(), [](const PageWidgets& p) { return p.progress->isVisible(); });
}

bool TMaterialDepotManagerForm::event(QEvent* e) {
    if (table_.dispatch(e)) return true;
    return QDialog::event(e);
}

// The wait blocks the GUI thread, so no delivery is handled during it and a worker in deliver()
// has to leave by another exit. After 5 seconds the window closes anyway with a warning, and the
// destructor still joins.
bool TMaterialDepotManagerForm::finish() {
    if (transferShown()) return false;
    Thread_InDepot_MaterialFiles_tm->Close();
    if (!Thread_InDepot_MaterialFiles_tm->WaitFor(5s)) gLog.warn("depot transfers did not end within 5 s");
    return true;
}

void TMaterialDepotManagerForm::closeEvent(QCloseEvent* e) {
    if (!finish()) {
        e->ignore();
        return;
    }
    e->accept();
    // Ends exec() directly. Going through reject() would run finish() a second time.
    QDialog::done(QDialog::Rejected);
}

// Escape arrives here without a close event, so the same check is made.
void TMaterialDepotManagerForm::reject() {
    if (finish()) QDialog::reject();
}

void TMaterialDepotManagerForm::mousePressEvent(QMouseEvent* e) {
    MousePoint_rm = e->globalPosition().toPoint() - pos();
}

void TMaterialDepotManagerForm::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    QPoint at = e->globalPosition().toPoint() - MousePoint_rm;
    if (mainForm_) {
        const QRect bounds = mainForm_->geometry();
        // Keeps the dialog inside the main window: with a left edge of 0 and a right of 1919, x
        // may run from 0 to 552. The inner max matters when the main window is the smaller one,
        // because std::clamp needs its upper bound to be no less than the lower; the dialog then
        // sticks to the left edge.
        at.setX(std::clamp(at.x(), bounds.left(), std::max(bounds.left(), bounds.right() - width())));
        at.setY(std::clamp(at.y(), bounds.top(), std::max(bounds.top(), bounds.bottom() - height())));
    }
    move(at);
}

// Blocks until the window is closed. The form lives on this stack frame, so its worker has ended
// when the call returns, and without a host nothing is opened.
int OpenMaterialDepotManagerForm(TMaterialDepotManager& depot, const PZRPWInfo& host, QWidget* mainForm,
                                 TMaterialDepotManagerForm::Settings settings) {
    if (!host) return QDialog::Rejected;
    TMaterialDepotManagerForm form(depot, host, mainForm, std::move(settings));
    form.FormShow();
    return form.exec();
}

}  // namespace console
