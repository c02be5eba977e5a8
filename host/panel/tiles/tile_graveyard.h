#pragma once
// How the source lists' tiles live and die. A list keeps its tiles as shared
// references; a worker that fills a picture takes its own references from a
// snapshot the list hands out under its lock (never the list itself) and may
// lock a tile while it works. A tile that leaves its list is hidden and
// detached at once and retired here: it is deleted on the main thread once
// no worker holds it any more and it is unlocked, or, for a tile whose
// locker never unlocks it, once it has been locked for kLockedBound since it
// was retired. No raw address of a tile ever travels in a message.
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace panel {

// A tile's lock, taken by the list at creation and by the worker filling it.
class TileLock {
public:
    void Lock() { locked_ = true; }
    void Unlock() { locked_ = false; }
    bool Locked_b8p() const { return locked_.load(); }

private:
    std::atomic<bool> locked_{false};
};

// Deletes a widget on the main thread, wherever its last reference goes.
void deleteOnMainThread(QWidget* widget);

template <class Tile, class... Args>
std::shared_ptr<Tile> makeTile(Args&&... args) {
    return std::shared_ptr<Tile>(new Tile(std::forward<Args>(args)...), [](Tile* t) { deleteOnMainThread(t); });
}

class TileGraveyard : public QObject {
public:
    static constexpr std::chrono::milliseconds kSweepEvery{500};
    static constexpr std::chrono::seconds kLockedBound{30};

    // The program's one graveyard, made on first use; it goes with the
    // application object, deleting what it still holds. Main thread only.
    static TileGraveyard& instance();

    // Hides and detaches the tile now; deletes it later as told above.
    void retire(std::shared_ptr<QWidget> tile, const TileLock* lock);
    size_t pending() const { return entries_.size(); }
    // One sweep now (the timer's step).
    void sweep();

private:
    explicit TileGraveyard(QObject* parent);
    struct Entry {
        std::shared_ptr<QWidget> tile;
        const TileLock* lock;  // inside the tile, alive while the entry is
        std::chrono::steady_clock::time_point retiredAt;
    };
    std::vector<Entry> entries_;
    QTimer timer_;
};

}  // namespace panel
