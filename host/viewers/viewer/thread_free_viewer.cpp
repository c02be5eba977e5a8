#include "host/viewers/viewer/thread_free_viewer.h"

#include <algorithm>

#include "platform/thread.h"

namespace viewers {

namespace {
constexpr uint32_t kStackSize = 2048;
}

void FreeViewerQueue::add(TWindowViewer* viewer) {
    std::lock_guard lock(mutex_);
    const bool queued =
        std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.viewer == viewer; });
    if (viewer && !queued) entries_.push_back({viewer, 0, false});
}

bool FreeViewerQueue::contains(const TWindowViewer* viewer) {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.viewer == viewer; });
}

size_t FreeViewerQueue::size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::vector<TWindowViewer*> FreeViewerQueue::takeDue() {
    std::lock_guard lock(mutex_);
    std::vector<TWindowViewer*> due;
    auto it = entries_.begin();
    for (; it != entries_.end() && it->due; ++it) due.push_back(it->viewer);
    entries_.erase(entries_.begin(), it);
    return due;
}

std::vector<TWindowViewer*> FreeViewerQueue::takeAll() {
    std::lock_guard lock(mutex_);
    std::vector<TWindowViewer*> all;
    for (const Entry& e : entries_) all.push_back(e.viewer);
    entries_.clear();
    return all;
}

void FreeViewerQueue::setDueNotice(std::function<void()> notice) {
    std::lock_guard lock(mutex_);
    notice_ = std::move(notice);
}

bool FreeViewerQueue::waitPass() {
    std::unique_lock lock(mutex_);
    closed_.wait_for(lock, timing_.pass, [&] { return closing_; });
    return !closing_;
}

void FreeViewerQueue::agePass() {
    // The notice runs under the lock, so that once close returns none is under way.
    std::lock_guard lock(mutex_);
    if (++passes_ % timing_.agePasses != 0) return;
    for (Entry& e : entries_) ++e.age;
    bool any = false;
    for (Entry& e : entries_) {
        if (e.age <= timing_.ageLimit) break;
        any = !e.due || any;
        e.due = true;
    }
    if (any && notice_) notice_();
}

void FreeViewerQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        notice_ = nullptr;
    }
    closed_.notify_all();
}

TThread_FreeViewer::TThread_FreeViewer(std::shared_ptr<FreeViewerQueue> queue)
    : TThread(kStackSize, "freeviewer"), queue_(std::move(queue)) {
    Resume();
}

void TThread_FreeViewer::Execute() {
    while (!platform::applicationTerminating() && queue_->waitPass()) {
        queue_->agePass();
        PassGate();
    }
}

}  // namespace viewers
