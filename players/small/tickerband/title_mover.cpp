/*
 * Advances a text's offset on a thread of its own and keeps the result in state_ for snapshot() to
 * copy out. The thread starts in the constructor, but pass() does nothing until setGeometry() has
 * given a layout and setMotion() a used motion with a speed and a known direction. pause() holds
 * the offset until the next setGeometry(). mutex_ guards all of this and is released only while
 * waiting and during the probe.
 */
#include "players/small/tickerband/title_mover.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/thread.h"
#include "players/small/tickerband/title_text_layout.h"

namespace ticker {
namespace {

struct MoverRow {
    uint8_t direction;
    int dx, dy;
};

constexpr MoverRow kMovers[] = {
    {1, -1, 0},  // left
    {2, 1, 0},   // right
    {3, 0, -1},  // up
    {4, 0, 1},   // down
};

const MoverRow* moverFor(uint8_t direction) {
    const auto* row = std::find_if(std::begin(kMovers), std::end(kMovers),
                                   [&](const MoverRow& r) { return r.direction == direction; });
    return row == std::end(kMovers) ? nullptr : row;
}

}  // namespace

int scrollStep(uint8_t toword, QSize text) {
    // A basis of 100 rounds to 1 and is raised to 2; 500 gives 2.5, which rounds to 3; 2000 gives
    // 10 and is held to 4.
    const int basis = toword == kTextInAColumn ? text.width() : text.height();
    return std::clamp(static_cast<int>(std::lround(basis / 200.0)), 2, 4);
}

QPoint moveOneStep(uint8_t direction, QPoint at, int step, const MoverGeometry& g, bool* wrapped) {
    const MoverRow* row = moverFor(direction);
    if (wrapped) *wrapped = false;
    if (!row) return at;
    QPoint next(at.x() + row->dx * step, at.y() + row->dy * step);
    bool out = false;
    // Example: a text 40 wide moves left through an area 100 wide. From x = -38 a step of 3 leads
    // to -41, and -41 + 40 is not above 0, so x becomes 100, just outside the right edge.
    if (row->dx < 0 && next.x() + g.text.width() <= 0) next.setX(g.area.width()), out = true;
    if (row->dx > 0 && next.x() >= g.area.width()) next.setX(-g.text.width()), out = true;
    if (row->dy < 0 && next.y() + g.text.height() <= 0) next.setY(g.area.height()), out = true;
    if (row->dy > 0 && next.y() >= g.area.height()) next.setY(-g.text.height()), out = true;
    if (wrapped) *wrapped = out;
    return next;
}

TThread_ScrollTitle::TThread_ScrollTitle(std::chrono::milliseconds period, PassProbe probe)
    : period_(period), probe_(std::move(probe)) {
    thread_ = std::thread([this] { run(); });
}

TThread_ScrollTitle::~TThread_ScrollTitle() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the thread cannot test the flag, miss the notify and then sleep
        // out its period.
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TThread_ScrollTitle::setGeometry(const MoverGeometry& g, QPoint at, int step) {
    std::lock_guard lock(mutex_);
    geometry_ = g;
    state_.at = at;
    state_.step = step;
    ++state_.generation;
    laidOut_ = true;
}

void TThread_ScrollTitle::setMotion(const Motion& m) {
    std::lock_guard lock(mutex_);
    motion_ = m;
}

void TThread_ScrollTitle::pause() {
    std::lock_guard lock(mutex_);
    laidOut_ = false;
}

TThread_ScrollTitle::Snapshot TThread_ScrollTitle::snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void TThread_ScrollTitle::pass() {
    if (!laidOut_ || !motion_.used || motion_.speed == 0 || !moverFor(motion_.direction)) return;
    // Speed / step steps a pass; at least one, or the slowest speeds would never move.
    const int steps = std::max(1, motion_.speed / std::max(1, state_.step));
    // The wrap is tested after each single step: speed 10 with step 3 makes 3 steps, 9 pixels a
    // pass.
    for (int i = 0; i < steps; ++i) {
        bool wrapped = false;
        state_.at = moveOneStep(motion_.direction, state_.at, state_.step, geometry_, &wrapped);
        if (wrapped) ++state_.wraps;
    }
    ++state_.passes;
}

void TThread_ScrollTitle::run() {
    platform::nameCurrentThread("title-mover");
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        next += period_;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;  // after a stall: no burst of passes
        wake_.wait_until(lock, next, [this] { return stop_; });
        if (stop_) break;
        const auto started = std::chrono::steady_clock::now();
        pass();
        if (probe_) {
            // The probe runs unlocked, so a slow one does not hold up snapshot() or the setters on
            // the main thread.
            lock.unlock();
            probe_(started);
            lock.lock();
        }
    }
}

}  // namespace ticker
