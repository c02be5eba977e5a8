/*
 * Keeps a tile list equal to the contents of a folder with the help of two worker threads. The
 * search thread compares each listing with the files already handed over and posts the difference
 * to the main thread, which applies it after a pause and acknowledges it; only then does the
 * search thread take the new listing as known. Added files also enter a queue, from which the
 * thumbnail thread makes pictures and sends them back by a queued call. Tiles are changed on the
 * main thread, while mutex_ guards the acknowledgement count and thumbMutex_ the queue.
 */
#include "host/panel/lists/depot_file_list_view.h"

#include <QFont>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <set>

#include "common/base/window_messages.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/file_name_text.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "platform/files.h"
#include "platform/folder_watch.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/thread.h"

namespace panel {
namespace fs = std::filesystem;

namespace {
const platform::Log gLog("panel");
constexpr std::string_view kVideoCompanions[] = {".bmp", ".txt"};
constexpr std::string_view kImageCompanions[] = {".bmp"};
// Upper bound for one idle wait in either worker loop, so a stop is noticed even when no signal
// arrives.
constexpr int kStopCheckMs = 200;
// As long as the main thread may take to come to the message (1001 x 25 ms).
constexpr auto kApplyWait = std::chrono::milliseconds(25025);

QString qpath(const fs::path& p) { return fileNameText(p); }

// The suffix is added to the full name, not put in place of the extension: a.mp4 with .bmp gives
// Ext/a.mp4.bmp, so a.mp4 and a.avi in one folder do not share a companion.
fs::path companionOf(const fs::path& file, std::string_view suffix) {
    return file.parent_path() / "Ext" / (file.filename().string() + std::string(suffix));
}

}  // namespace

const DepotFileKind kVideoFileKind{"video", kListItemsVideos, kVideoCompanions, nullptr};
const DepotFileKind kImageFileKind{"picture", kListItemsImages, kImageCompanions, pictureThumbnail};

void TDepotFileItem::SetName_s16p(const QString& path) {
    // The full path is kept as the tile's key for deleting and matching; the label shows just its
    // last part.
    Name_s16m = path;
    Label_tp()->setText(fileNameText(fileNameOf(path).filename()));
}

TDepotFileListView::TDepotFileListView(QWidget* owner, const DepotFileKind& kind, Settings settings)
    : TTileBox(owner), kind_(kind), settings_(std::move(settings)) {
    SetCanDragItem_b8p(true);
}

TDepotFileListView::~TDepotFileListView() {
    {
        std::lock_guard lock(mutex_);  // so a hand-over waiting for the answer sees it
        stop_ = true;
    }
    appliedSignal_.notify_all();
    {
        // Locked and released with nothing inside: the thumbnail thread has then either tested its
        // condition before and is waiting, so the signal reaches it, or will test it later and see
        // stop_.
        std::lock_guard lock(thumbMutex_);
    }
    thumbSignal_.notify_all();
    // Both loops use the members, so they must end before any member goes; destroying a
    // std::thread that is still joinable would also end the program.
    if (search_.joinable()) search_.join();
    if (thumbs_.joinable()) thumbs_.join();
}

TDepotFileItem* TDepotFileListView::Add(const fs::path& file) {
    auto tile = makeTile<TDepotFileItem>(Content(), kItemWidth, kItemHeight);
    TDepotFileItem* item = tile.get();
    item->SetName_s16p(qpath(file));
    adopt(std::move(tile));
    item->Unlock();
    return item;
}

void TDepotFileListView::Delete(int32_t index) { Del_ViewItem(index); }

void TDepotFileListView::Delete(const fs::path& file) { Del_ViewItemByName(qpath(file)); }

void TDepotFileListView::Clear() { Clear_ViewItem(); }

TDepotFileItem* TDepotFileListView::Get_ViewItem(int32_t index) const {
    return static_cast<TDepotFileItem*>(TileAt(index));
}

std::vector<fs::path> TDepotFileListView::Paths() const {
    std::vector<fs::path> paths;
    for (const auto& t : Snapshot()) paths.push_back(fileNameOf(static_cast<const TDepotFileItem&>(*t).Name_s16p()));
    return paths;
}

void TDepotFileListView::StartSearch() {
    // search_ stays joinable until the destructor joins it, so a second call does nothing. Without
    // a lister neither thread starts.
    if (search_.joinable() || !settings_.list) return;
    search_ = std::thread([this] {
        platform::nameCurrentThread(std::string(kind_.name) + "search");
        searchLoop();
    });
    if (!kind_.thumbnail && !settings_.thumbnail) return;
    thumbs_ = std::thread([this] {
        platform::nameCurrentThread(std::string(kind_.name) + "thumbs");
        thumbnailLoop();
    });
}

void TDepotFileListView::queueThumbnail(const fs::path& file) {
    // The same test as in StartSearch: with no thumbnail step there is no thread to empty the
    // queue.
    if (!kind_.thumbnail && !settings_.thumbnail) return;
    {
        std::lock_guard lock(thumbMutex_);
        thumbQueue_.push_back(file);
    }
    thumbSignal_.notify_one();
}

void TDepotFileListView::ShowThumbnail(const fs::path& file, const RThumbnail& thumbnail) {
    const auto key = qpath(file);
    // Looked up by path, because the tile may have been deleted while the picture was being made;
    // then nothing matches and the picture is dropped.
    for (const auto& t : Snapshot()) {
        auto& item = static_cast<TDepotFileItem&>(*t);
        if (item.Name_s16p() != key) continue;
        item.Image_tp()->SetPicture(thumbnail.picture);
        item.Info_tp()->setText(thumbnail.info);
    }
}

// One file at a time; a picture that does not decode leaves its tile bare
// and the queue goes on.
void TDepotFileListView::thumbnailLoop() {
    while (!stopping()) {
        fs::path file;
        {
            std::unique_lock lock(thumbMutex_);
            thumbSignal_.wait_for(lock, std::chrono::milliseconds(kStopCheckMs),
                                  [&] { return !thumbQueue_.empty() || stopping(); });
            // Reached after a timeout or a stop; the loop condition decides which it was.
            if (thumbQueue_.empty()) continue;
            file = std::move(thumbQueue_.front());
            thumbQueue_.pop_front();
        }
        // Made with the lock released, so the main thread can queue more files during a slow
        // decode.
        std::optional<RThumbnail> made;
        try {
            // The step from the settings wins over the kind's own, and it gets the stop test so
            // that long work can be cut short.
            made = settings_.thumbnail ? settings_.thumbnail(file, [this] { return stopping(); })
                                       : kind_.thumbnail(file);
        } catch (const std::exception& e) {
            gLog.warnEvery(std::chrono::seconds(30), "thumbnail of %s failed: %s", file.c_str(), e.what());
        }
        if (!made) continue;
        QPointer<TDepotFileListView> self(this);
        // Queued to the thread the list belongs to, since widgets may not be touched from this
        // one.
        QMetaObject::invokeMethod(this, [self, file, thumbnail = std::move(*made)] {
            if (self) self->ShowThumbnail(file, thumbnail);
        }, Qt::QueuedConnection);
    }
}

// The round travels with the message as owned data; the search thread waits
// for its answer, so no file is handed over twice.
bool TDepotFileListView::handToMainThread(Change change) {
    uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        // With applied_ at 4 this round gets ticket 5, and the wait below ends once noteApplied(5)
        // has run.
        ticket = applied_ + 1;
    }
    if (!platform::postMessage(this, kMsgListItemsWaiting, kind_.listMessage, int64_t(ticket),
                               platform::makePayload(std::move(change))))
        return false;
    std::unique_lock lock(mutex_);
    const auto until = std::chrono::steady_clock::now() + kApplyWait;
    const bool applied =
        appliedSignal_.wait_until(lock, until, [&] { return applied_ >= ticket || stopping(); }) && !stopping();
    if (!applied && !stopping())
        gLog.warnEvery(std::chrono::seconds(30), "the %.*s list did not apply a round within %lld ms",
                       static_cast<int>(kind_.name.size()), kind_.name.data(),
                       static_cast<long long>(kApplyWait.count()));
    // False after a timeout or a stop, as after a failed post: the caller then keeps its known
    // set, and the next pass finds the same difference again.
    return applied;
}

bool TDepotFileListView::event(QEvent* event) {
    if (event->type() != QEvent::Type(kMsgListItemsWaiting)) return TTileBox::event(event);
    auto* message = dynamic_cast<platform::MessageEvent*>(event);
    // A message of another kind or without payload is used up here and gets no acknowledgement.
    if (!message || message->wParam() != kind_.listMessage) return true;
    // The payload belongs to the message, so its content is moved into the timer's function, which
    // runs after the event is gone. The timer is tied to this list and does not fire once the list
    // is destroyed.
    auto* change = message->payloadAs<Change>();
    if (!change) return true;
    // The pause lets a file that is still being written settle before its tile
    // and thumbnail are made.
    QTimer::singleShot(kUpdatePause, this, [this, change = std::move(*change), ticket = uint64_t(message->lParam())] {
        UpdateViewItem(change);
        // Acknowledged only after the tiles exist, since the search thread takes this as proof
        // that the round was applied.
        noteApplied(ticket);
    });
    return true;
}

void TDepotFileListView::noteApplied(uint64_t ticket) {
    {
        std::lock_guard lock(mutex_);
        // The larger value is kept, so a late answer cannot turn the count back.
        applied_ = std::max(applied_, ticket);
    }
    appliedSignal_.notify_all();
}

void TDepotFileListView::UpdateViewItem(const Change& change) {
    for (const auto& f : change.removed) Delete(f);
    if (!change.removed.empty()) {
        if (const int e = platform::makeFolders(settings_.folder / "Ext"); e != 0)
            gLog.warnEvery(std::chrono::seconds(30), "cannot create %s: %s", (settings_.folder / "Ext").c_str(),
                           platform::errorText(e).c_str());
        removeCompanions(change.removed);
    }
    // Collected after the removals, so a file whose tile has just gone can get a new one.
    std::set<QString> tiled;
    for (const auto& t : Snapshot()) tiled.insert(static_cast<const TDepotFileItem&>(*t).Name_s16p());
    for (const auto& f : change.added) {
        // A round that came late, after the search had handed it over again.
        if (!tiled.insert(qpath(f)).second) continue;
        Add(f);
        queueThumbnail(f);
    }
}

void TDepotFileListView::removeCompanions(const std::vector<fs::path>& removed) const {
    // For a video x.mp4 this removes Ext/x.mp4.bmp and Ext/x.mp4.txt, for a picture just the .bmp.
    // A failure is logged and the rest still goes.
    for (const auto& f : removed)
        for (auto suffix : kind_.companions)
            if (const int e = platform::removeFile(companionOf(f, suffix)); e != 0)
                gLog.warn("cannot remove %s: %s", companionOf(f, suffix).c_str(), platform::errorText(e).c_str());
}

void TDepotFileListView::searchLoop() {
    platform::FolderWatch watch;
    // What the main thread has confirmed. It starts empty, so the first round hands over the whole
    // folder as added.
    std::set<fs::path> known;
    bool unlisted = false;
    while (!stopping()) {
        // Watched before it is listed: a change while a round waits for the
        // main thread wakes the next pass instead of waiting out the period.
        watch.watch(settings_.folder);
        const auto listed = settings_.list(settings_.folder);
        // Not listed is no change: tiles and cached pictures stay.
        if (!listed) {
            if (!unlisted) gLog.warn("cannot list %s: the %.*s list stays as it was", settings_.folder.c_str(),
                                     static_cast<int>(kind_.name.size()), kind_.name.data());
            unlisted = true;
        } else {
            unlisted = false;
            // std::set_difference needs sorted ranges, which the sets provide. With known {a, b}
            // and now {b, c}, c is added and a is removed.
            const std::set<fs::path> now(listed->begin(), listed->end());
            Change change;
            std::set_difference(now.begin(), now.end(), known.begin(), known.end(), std::back_inserter(change.added));
            std::set_difference(known.begin(), known.end(), now.begin(), now.end(), std::back_inserter(change.removed));
            if (!change.added.empty() || !change.removed.empty()) {
                // known moves on only with a confirmed round; otherwise files that never got a
                // tile would count as done.
                if (handToMainThread(std::move(change))) known = now;
            }
        }
        const auto until = std::chrono::steady_clock::now() + settings_.period;
        // The period is waited out in slices, with stop_ tested between them: 2000 ms takes about
        // ten slices of 200.
        while (!stopping() && std::chrono::steady_clock::now() < until) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            // The time may run out between the loop test and this line, so the slice is kept at 1
            // ms or more.
            const int slice = static_cast<int>(std::clamp<int64_t>(left.count(), 1, kStopCheckMs));
            // Without a working watch the loop falls back to plain polling, and changes are found
            // when the period ends.
            if (!watch.works()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(slice));
            } else if (watch.waitForChange(slice)) {
                break;
            }
        }
    }
}

}  // namespace panel
