#pragma once
// The operator panel's list of the application windows open on the wall PC:
// one tile each (a 4:3 picture of the window, its caption, its program's file
// name), kept current by a search thread that lists the desktop every 2 s and
// a picture thread that captures each new window once. The whole list, with
// its pictures, goes to the control server after each change (message 207).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <thread>
#include <vector>

#include "host/panel/lists/window_list_rules.h"
#include "host/panel/lists/window_search.h"
#include "host/panel/tiles/picture_tile.h"
#include "host/panel/tiles/tile_box.h"

namespace panel {

class TImage;
class TLabel;

class TWindowListItem : public TPictureTile {
public:
    TWindowListItem(QWidget* owner, int32_t width, int32_t height);

    // The tile's record: handle, caption, program, and its picture once drawn.
    const WindowListEntry& Entry() const { return entry_; }
    void SetEntry(WindowListEntry entry);
    // A picture of the tile's size (200 x 150) or none.
    void SetPicture(const WindowListEntry& picture);
    TLabel* Name_tp() const { return Upper_tp(); }
    QString NameKey() const override;

private:
    WindowListEntry entry_;
};

class TWindowListView : public TTileBox {
public:
    struct Links {
        WindowFilterContext filter;
        std::function<bool()> controlServerLoggedIn;
        std::function<int32_t(std::span<const uint8_t> message)> sendToBXOG;
        std::chrono::milliseconds period{2000};
        // A round of the search and one picture; the desktop's own by default.
        std::function<WindowSearchRound(const std::set<uint32_t>& tiled)> search;
        std::function<std::optional<WindowListEntry>(uint32_t window)> thumbnail;
    };
    static constexpr int kItemWidth = 730;
    static constexpr int kItemHeight = 158;

    TWindowListView(QWidget* owner, Links links);
    ~TWindowListView() override;  // stops both threads first

    // Null for a failure; the tile waits for its picture.
    TWindowListItem* Add(WindowListEntry entry);
    void Delete(int32_t Index_n32i);
    void Delete(uint32_t Content_u32i);
    void Clear();
    TWindowListItem* Get_ViewItem(int32_t index) const;

    // Applies one search round handed over by the search thread.
    void UpdateViewItem(WindowSearchRound round);
    static constexpr std::chrono::milliseconds kUpdatePause{500};
    std::vector<WindowListEntry> Entries() const;
    void Do_ItemChange_ToBXOG();

    // Starts the search and picture threads (once).
    void StartSearch();

protected:
    // The search thread's kMsgListItemsWaiting, applied kUpdatePause later.
    bool event(QEvent* event) override;

private:
    void noteApplied(uint64_t ticket);
    void searchLoop();
    void pictureLoop();
    void noteTiled();
    void AddWaitShowItem(const TilePtr& tile);
    std::shared_ptr<TViewTile> TakeWaitShowItem();
    bool stopping() const { return stop_.load(); }
    // Waits up to ms for a stop; true when stopping.
    bool pause(std::chrono::milliseconds ms);

    Links links_;
    std::atomic<bool> stop_{false};
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    std::mutex CS_tm;  // guards List_WaitShowItem_tm and each sending
    std::deque<std::weak_ptr<TViewTile>> List_WaitShowItem_tm;
    std::mutex tiledMutex_;  // guards tiled_
    std::set<uint32_t> tiled_;
    std::mutex appliedMutex_;  // guards applied_
    std::condition_variable appliedSignal_;
    uint64_t applied_ = 0;
    std::thread search_;
    std::thread pictures_;
};

}  // namespace panel
