#pragma once
// Deferred destruction of freed viewers: a freed viewer is hidden at once but
// kept as an object for about 12 s, because players and worker threads may
// still hold it. The thread only ages the queue and says when viewers are
// due; the main thread, which owns the windows, takes and destroys them.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/base/tthread.h"

namespace viewers {

class TWindowViewer;

struct FreeViewerTiming {
    std::chrono::milliseconds pass{100};
    uint32_t agePasses = 11;  // the queue ages by one every this many passes
    int32_t ageLimit = 10;    // a viewer older than this is due
};

// Shared by the collection (main thread) and the thread.
class FreeViewerQueue {
public:
    explicit FreeViewerQueue(FreeViewerTiming timing) : timing_(timing) {}

    // Main thread: queues the viewer with age 0 unless it is queued already.
    void add(TWindowViewer* viewer);
    bool contains(const TWindowViewer* viewer);
    size_t size();
    // Main thread: the leading viewers that are due, out of the queue.
    std::vector<TWindowViewer*> takeDue();
    // Main thread, at the end: everything still queued.
    std::vector<TWindowViewer*> takeAll();
    // Called on the thread when viewers became due; cleared before the owner goes.
    void setDueNotice(std::function<void()> notice);

    // Thread: waits one pass; false once closed.
    bool waitPass();
    // Thread: ages every viewer on the pass that is due for it and tells when
    // the first ones are old enough.
    void agePass();
    void close();

private:
    struct Entry {
        TWindowViewer* viewer;
        int32_t age;
        bool due;
    };
    const FreeViewerTiming timing_;
    std::mutex mutex_;  // guards the fields below
    std::condition_variable closed_;
    std::vector<Entry> entries_;
    std::function<void()> notice_;
    uint64_t passes_ = 0;
    bool closing_ = false;
};

class TThread_FreeViewer : public TThread {
public:
    // Starts running; ends (and deletes itself) after the queue is closed.
    explicit TThread_FreeViewer(std::shared_ptr<FreeViewerQueue> queue);

protected:
    void Execute() override;

private:
    std::shared_ptr<FreeViewerQueue> queue_;
};

}  // namespace viewers
