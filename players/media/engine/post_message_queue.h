#pragma once
// TPostMessageQueue: how the engine's worker threads reach a form. A form
// registers a handler for (window, id); a post from any thread travels as a
// window message to the queue's receiver on the main thread, which calls the
// handler registered for that pair. Items for pairs nobody registered are
// dropped and counted. Ids are the engine's own (-100, 100, 102 ...), so they
// ride in the message's payload rather than as its number.
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {
class MessageReceiver;
}

namespace mediaengine {

struct RPostItem {
    const QObject* WindowHandle_t = nullptr;
    int32_t MsgId_n32 = 0;
    uint32_t WParam_u32 = 0;
    int32_t LParam_n32 = 0;
};

class TPostMessageQueue {
public:
    using Handler = std::function<void(int32_t id, uint32_t wParam, int32_t lParam)>;

    // The process's queue; needs the Qt application to exist.
    static TPostMessageQueue& Instance();

    // Ignored when the pair is registered already. A window's registrations
    // end with it.
    void Register(QObject* window, int32_t id, Handler handler);
    void Unregister(const QObject* window, int32_t id);
    // From any thread; false when the item cannot be posted at all.
    bool Post(const QObject* window, int32_t id, uint32_t wParam, int32_t lParam);
    // Items that found no registration.
    uint64_t Dropped_u64p() const;

private:
    TPostMessageQueue();
    void deliver(const RPostItem& item);
    void forget(const QObject* window);

    using Key = std::pair<const QObject*, int32_t>;
    mutable std::mutex lock_;  // guards registrations_ and dropped_
    std::map<Key, std::shared_ptr<Handler>> registrations_;
    uint64_t dropped_ = 0;
    platform::MessageReceiver* receiver_ = nullptr;  // lives on the main thread for the whole process
};

// The unit's plain routines over the process's queue.
void RegisterPostHandler(QObject* window, int32_t id, TPostMessageQueue::Handler handler);
void UnregisterPostHandler(const QObject* window, int32_t id);
bool PostToWindow(const QObject* window, int32_t id, uint32_t wParam, int32_t lParam);

}  // namespace mediaengine
