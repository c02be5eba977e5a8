#pragma once
// The operator panel's lists of the depot's videos and pictures: one tile per
// file (a 4:3 picture, the file name, an information line), kept up to date
// by a search thread that lists the folder every 2 s, or at once when the
// folder changes, and hands what was added and removed to the main thread.
// A file that leaves the folder takes its cached companions with it.
#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "host/panel/tiles/picture_tile.h"
#include "host/panel/tiles/picture_thumbnail.h"
#include "host/panel/tiles/tile_box.h"

namespace panel {

class TImage;
class TLabel;

using FolderLister = std::function<std::optional<std::vector<std::filesystem::path>>(const std::filesystem::path&)>;

// What differs between the video and the picture list.
struct DepotFileKind {
    std::string_view name;                       // for the log and the thread
    int listMessage;                             // wParam of its kMsgListItemsWaiting
    std::span<const std::string_view> companions;  // suffixes of the files in Ext/ that go with a file
    // Runs on the list's thumbnail thread; null: the tiles stay without picture.
    std::optional<RThumbnail> (*thumbnail)(const std::filesystem::path& file);
};
extern const DepotFileKind kVideoFileKind;
extern const DepotFileKind kImageFileKind;

// One search round's news, handed to the main thread with the message.
struct RDepotFileChange {
    std::vector<std::filesystem::path> added, removed;
};

class TDepotFileItem : public TPictureTile {
public:
    TDepotFileItem(QWidget* owner, int32_t width, int32_t height) : TPictureTile(owner, width, height) {}

    const QString& Name_s16p() const { return Name_s16m; }  // the full path
    void SetName_s16p(const QString& path);
    TLabel* Label_tp() const { return Upper_tp(); }
    QString NameKey() const override { return Name_s16m; }

private:
    QString Name_s16m;
};

class TDepotFileListView : public TTileBox {
public:
    struct Settings {
        std::filesystem::path folder;  // MaterialFiles/Video/ or Image/
        FolderLister list;             // the depot's own listing
        std::chrono::milliseconds period{2000};
        // Takes the kind's own thumbnail step's place (the video list's reeldeck).
        std::function<std::optional<RThumbnail>(const std::filesystem::path&, const std::function<bool()>& stopping)>
            thumbnail;
    };
    static constexpr int kItemWidth = 730;
    static constexpr int kItemHeight = 128;

    TDepotFileListView(QWidget* owner, const DepotFileKind& kind, Settings settings);
    ~TDepotFileListView() override;  // stops the search thread first

    TDepotFileItem* Add(const std::filesystem::path& file);
    void Delete(int32_t index);
    void Delete(const std::filesystem::path& file);
    void Clear();
    TDepotFileItem* Get_ViewItem(int32_t index) const;
    std::vector<std::filesystem::path> Paths() const;
    // Starts the search and thumbnail threads (once).
    void StartSearch();
    // Puts a thumbnail on the file's tile, when it still has one.
    void ShowThumbnail(const std::filesystem::path& file, const RThumbnail& thumbnail);
    // Applies a round: the removed files' tiles go with their cached
    // companions, then the added files get tiles (once each).
    void UpdateViewItem(const RDepotFileChange& change);
    static constexpr std::chrono::milliseconds kUpdatePause{500};

protected:
    // The search thread's kMsgListItemsWaiting, applied kUpdatePause later.
    bool event(QEvent* event) override;

private:
    using Change = RDepotFileChange;
    void searchLoop();
    void thumbnailLoop();
    void queueThumbnail(const std::filesystem::path& file);
    bool handToMainThread(Change change);
    void removeCompanions(const std::vector<std::filesystem::path>& removed) const;
    void noteApplied(uint64_t ticket);
    bool stopping() const { return stop_.load(); }

    const DepotFileKind& kind_;
    Settings settings_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;  // guards applied_ for the hand-over
    std::condition_variable appliedSignal_;
    uint64_t applied_ = 0;
    std::mutex thumbMutex_;  // guards thumbQueue_
    std::condition_variable thumbSignal_;
    std::deque<std::filesystem::path> thumbQueue_;
    std::thread search_;
    std::thread thumbs_;
};

class TVideoFileListView : public TDepotFileListView {
public:
    TVideoFileListView(QWidget* owner, Settings settings) : TDepotFileListView(owner, kVideoFileKind, std::move(settings)) {}
};

class TImageFileListView : public TDepotFileListView {
public:
    TImageFileListView(QWidget* owner, Settings settings) : TDepotFileListView(owner, kImageFileKind, std::move(settings)) {}
};

}  // namespace panel
