#include "host/panel/lists/window_list_view.h"

#include <QFont>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <set>

#include "common/base/window_messages.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/lists/list_tile_text.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/thread.h"

namespace panel {
namespace {

const platform::Log gLog("panel");
constexpr auto kStopCheck = std::chrono::milliseconds(200);
constexpr auto kApplyWait = std::chrono::seconds(5);
constexpr auto kIdleBeforeSending = std::chrono::milliseconds(1000);

// The name label shows what follows the last backslash, as captions holding a
// path read best by their file name.
QString shownName(const std::u16string& caption) {
    const auto cut = caption.find_last_of(u'\\');
    return toQString(cut == std::u16string::npos ? caption : caption.substr(cut + 1));
}

}  // namespace

TWindowListItem::TWindowListItem(QWidget* owner, int32_t width, int32_t height) : TPictureTile(owner, width, height) {
    Image_tp()->setScaledContents(true);
}

void TWindowListItem::SetEntry(WindowListEntry entry) {
    entry_ = std::move(entry);
    SetContent_u32p(entry_.handle);
    Name_tp()->setText(shownName(entry_.caption));
    Info_tp()->setText(toQString(entry_.program));
    SetPicture(entry_);
}

// Only a whole picture is kept: anything else leaves the tile at 0 x 0.
void TWindowListItem::SetPicture(const WindowListEntry& picture) {
    const bool whole = picture.width > 0 && picture.height > 0 &&
                       picture.pixels.size() == size_t(picture.width) * size_t(picture.height);
    if (!whole) {
        entry_.width = entry_.height = 0;
        entry_.pixels.clear();
        Image_tp()->SetPicture(QImage());
        return;
    }
    if (&picture != &entry_) {
        entry_.width = picture.width;
        entry_.height = picture.height;
        entry_.pixels = picture.pixels;
    }
    QImage image(entry_.width, entry_.height, QImage::Format_RGB32);
    for (int y = 0; y < entry_.height; ++y)
        std::copy_n(entry_.pixels.data() + size_t(y) * entry_.width, entry_.width,
                    reinterpret_cast<uint32_t*>(image.scanLine(y)));
    Image_tp()->SetPicture(image.convertToFormat(QImage::Format_RGB888));
}

QString TWindowListItem::NameKey() const { return toQString(entry_.caption); }

TWindowListView::TWindowListView(QWidget* owner, Links links) : TTileBox(owner), links_(std::move(links)) {
    SetCanDragItem_b8p(true);
    if (!links_.search)
        links_.search = [filter = links_.filter](const std::set<uint32_t>& tiled) { return searchWindows(tiled, filter); };
    if (!links_.thumbnail) links_.thumbnail = windowThumbnail;
}

TWindowListView::~TWindowListView() {
    {
        std::scoped_lock lock(stopMutex_, appliedMutex_);  // so a waiting thread sees it
        stop_ = true;
    }
    stopSignal_.notify_all();
    appliedSignal_.notify_all();
    if (search_.joinable()) search_.join();
    if (pictures_.joinable()) pictures_.join();
}

TWindowListItem* TWindowListView::Add(WindowListEntry entry) {
    if (entry.handle == 0) return nullptr;
    auto tile = makeTile<TWindowListItem>(Content(), kItemWidth, kItemHeight);
    TWindowListItem* item = tile.get();
    adopt(tile);  // locked until the picture thread is done with it
    item->SetEntry(std::move(entry));  // after adopt, which clears the content key
    noteTiled();
    AddWaitShowItem(tile);
    return item;
}

void TWindowListView::Delete(int32_t Index_n32i) {
    if (!Del_ViewItem(Index_n32i)) return;
    noteTiled();
    Do_ItemChange_ToBXOG();
}

void TWindowListView::Delete(uint32_t Content_u32i) {
    if (!Del_ViewItemByContent(Content_u32i)) return;
    noteTiled();
    Do_ItemChange_ToBXOG();
}

void TWindowListView::Clear() {
    Clear_ViewItem();
    noteTiled();
    Do_ItemChange_ToBXOG();
}

// The tiles' keys are the main thread's; the search thread reads this copy.
void TWindowListView::noteTiled() {
    std::set<uint32_t> tiled;
    for (const auto& tile : Snapshot()) tiled.insert(tile->Content_u32p());
    std::lock_guard lock(tiledMutex_);
    tiled_ = std::move(tiled);
}

TWindowListItem* TWindowListView::Get_ViewItem(int32_t index) const {
    return static_cast<TWindowListItem*>(TileAt(index));
}

// A new window is sent at once without its picture, and again once the
// picture thread has drawn it.
void TWindowListView::UpdateViewItem(WindowSearchRound round) {
    bool changed = false;
    for (const uint32_t handle : round.gone) changed = Del_ViewItemByContent(handle) || changed;
    noteTiled();
    for (auto& entry : round.added) changed = Add(std::move(entry)) != nullptr || changed;
    if (changed) Do_ItemChange_ToBXOG();
}

std::vector<WindowListEntry> TWindowListView::Entries() const {
    std::vector<WindowListEntry> entries;
    for (const auto& tile : Snapshot()) entries.push_back(static_cast<const TWindowListItem&>(*tile).Entry());
    return entries;
}

void TWindowListView::Do_ItemChange_ToBXOG() {
    if (!links_.sendToBXOG || !links_.controlServerLoggedIn || !links_.controlServerLoggedIn()) return;
    const auto message = encodeWindowListMessage(Entries());
    std::lock_guard lock(CS_tm);
    links_.sendToBXOG(message);
}

bool TWindowListView::event(QEvent* event) {
    if (event->type() != QEvent::Type(kMsgListItemsWaiting)) return TTileBox::event(event);
    auto* message = dynamic_cast<platform::MessageEvent*>(event);
    if (!message || message->wParam() != kListItemsWindows) return true;
    auto* round = message->payloadAs<WindowSearchRound>();
    if (!round) {
        appliedSignal_.notify_all();
        return true;
    }
    // A round shows after the same pause as the depot lists' rounds; the
    // search thread waits for it (kApplyWait is well above the pause).
    const auto ticket = uint64_t(message->lParam());
    QTimer::singleShot(kUpdatePause, this, [this, round = std::move(*round), ticket]() mutable {
        UpdateViewItem(std::move(round));
        noteApplied(ticket);
    });
    return true;
}

void TWindowListView::noteApplied(uint64_t ticket) {
    {
        std::lock_guard lock(appliedMutex_);
        applied_ = std::max(applied_, ticket);
    }
    appliedSignal_.notify_all();
}

void TWindowListView::StartSearch() {
    if (search_.joinable()) return;
    search_ = std::thread([this] {
        platform::nameCurrentThread("winsearch");
        searchLoop();
    });
    pictures_ = std::thread([this] {
        platform::nameCurrentThread("winpictures");
        pictureLoop();
    });
}

bool TWindowListView::pause(std::chrono::milliseconds ms) {
    std::unique_lock lock(stopMutex_);
    return stopSignal_.wait_for(lock, ms, [this] { return stopping(); });
}

void TWindowListView::AddWaitShowItem(const TilePtr& tile) {
    tile->Lock();
    std::lock_guard lock(CS_tm);
    List_WaitShowItem_tm.push_back(tile);
}

std::shared_ptr<TViewTile> TWindowListView::TakeWaitShowItem() {
    std::lock_guard lock(CS_tm);
    while (!List_WaitShowItem_tm.empty()) {
        auto tile = List_WaitShowItem_tm.front().lock();
        List_WaitShowItem_tm.pop_front();
        if (tile) return tile;
    }
    return nullptr;
}

// The round travels to the main thread as the event's own data; the next
// round starts only once the main thread has applied it (or after kApplyWait),
// so no window is added twice.
void TWindowListView::searchLoop() {
    uint64_t ticket = 0;
    while (!pause(links_.period)) {
        std::set<uint32_t> tiled;
        {
            std::lock_guard lock(tiledMutex_);
            tiled = tiled_;
        }
        WindowSearchRound round;
        try {
            round = links_.search(tiled);
        } catch (const std::exception& e) {
            gLog.warnEvery(std::chrono::seconds(30), "window search failed: %s", e.what());
            continue;
        }
        if (round.added.empty() && round.gone.empty()) continue;
        ++ticket;
        if (!platform::postMessage(this, kMsgListItemsWaiting, kListItemsWindows, int64_t(ticket),
                                   platform::makePayload(std::move(round))))
            continue;
        std::unique_lock lock(appliedMutex_);
        if (!appliedSignal_.wait_for(lock, kApplyWait, [&] { return applied_ >= ticket || stopping(); }))
            gLog.warnEvery(std::chrono::seconds(30), "the window list did not apply a round within %lld s",
                           static_cast<long long>(kApplyWait.count()));
    }
}

// One window at a time; the list goes out once nothing has waited for about a
// second after at least one picture was finished.
void TWindowListView::pictureLoop() {
    bool finished = false;
    while (!pause(std::chrono::milliseconds(2))) {
        auto tile = TakeWaitShowItem();
        if (!tile) {
            if (pause(kIdleBeforeSending)) return;
            tile = TakeWaitShowItem();
        }
        if (!tile) {
            if (finished) {
                finished = false;
                QPointer<TWindowListView> self(this);
                QMetaObject::invokeMethod(this, [self] {
                    if (self) self->Do_ItemChange_ToBXOG();
                }, Qt::QueuedConnection);
            }
            continue;
        }
        std::optional<WindowListEntry> picture;
        try {
            picture = links_.thumbnail(tile->Content_u32p());
        } catch (const std::exception& e) {
            gLog.warnEvery(std::chrono::seconds(30), "window picture failed: %s", e.what());
        }
        QPointer<TWindowListView> self(this);
        std::weak_ptr<TViewTile> weak = tile;
        tile.reset();  // the main thread holds it from here
        QMetaObject::invokeMethod(this, [self, weak, picture = std::move(picture)] {
            auto held = weak.lock();
            if (!held) return;
            if (self && picture) static_cast<TWindowListItem&>(*held).SetPicture(*picture);
            held->Unlock();
        }, Qt::QueuedConnection);
        finished = true;
    }
}

}  // namespace panel
