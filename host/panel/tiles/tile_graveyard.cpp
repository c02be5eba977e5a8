/*
 * Holds retired tiles in a list that a timer sweeps on the main thread. The timer runs only while
 * entries remain: retire starts it, and the sweep that empties the list stops it.
 */
#include "host/panel/tiles/tile_graveyard.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace panel {

void deleteOnMainThread(QWidget* widget) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        delete widget;
        return;
    }
    QMetaObject::invokeMethod(app, [widget] { delete widget; }, Qt::QueuedConnection);
}

TileGraveyard& TileGraveyard::instance() {
    // Turns null when the application object deletes the graveyard, so a later call does not
    // follow a dead pointer.
    static QPointer<TileGraveyard> graveyard;
    if (!graveyard) graveyard = new TileGraveyard(QCoreApplication::instance());
    return *graveyard;
}

TileGraveyard::TileGraveyard(QObject* parent) : QObject(parent) {
    timer_.setInterval(kSweepEvery);
    connect(&timer_, &QTimer::timeout, this, [this] { sweep(); });
}

void TileGraveyard::retire(std::shared_ptr<QWidget> tile, const TileLock* lock) {
    if (!tile) return;
    tile->hide();
    // Without a parent the tile cannot be deleted along with the list's content widget.
    tile->setParent(nullptr);
    entries_.push_back({std::move(tile), lock, std::chrono::steady_clock::now()});
    if (!timer_.isActive()) timer_.start();
}

void TileGraveyard::sweep() {
    const auto now = std::chrono::steady_clock::now();
    // Only the graveyard holds a retired tile once use_count is 1: no worker
    // can take a new reference, since no list hands it out any more.
    auto done = [&](const Entry& e) {
        if (e.tile.use_count() != 1) return false;
        return !e.lock || !e.lock->Locked_b8p() || now - e.retiredAt >= kLockedBound;
    };
    // Finished entries are moved out first and deleted after the loop, so a tile's destructor
    // cannot disturb entries_ while it is being walked.
    std::vector<Entry> gone;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (done(*it)) {
            gone.push_back(std::move(*it));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    gone.clear();  // deleted here, on the main thread
    if (entries_.empty()) timer_.stop();
}

}  // namespace panel
