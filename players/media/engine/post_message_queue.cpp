/*
 * Carries items from any thread to handlers on the main thread, keyed by window and id. Post only
 * wraps the pair and its two values in a message; the receiver's route unpacks it and deliver
 * looks the handler up at that moment, so a registration made or removed while an item is on its
 * way decides what happens to it. One mutex guards the map and the drop count, and deliver
 * releases it before calling a handler.
 */
#include "players/media/engine/post_message_queue.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <climits>

#include "common/base/window_messages.h"
#include "platform/log.h"
#include "platform/messages.h"

namespace mediaengine {
namespace {

const platform::Log& queueLog() {
    static const platform::Log log{"mediaengine"};
    return log;
}

}  // namespace

TPostMessageQueue& TPostMessageQueue::Instance() {
    // A local static is initialised once even if two threads arrive together, so both get the same
    // queue.
    static TPostMessageQueue* const queue = new TPostMessageQueue();  // lives as long as the process
    return *queue;
}

TPostMessageQueue::TPostMessageQueue() : receiver_(new platform::MessageReceiver("mediaengine")) {
    // Made on whichever thread posts first; handlers run on the main thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        receiver_->moveToThread(app->thread());
    receiver_->table().route(kMsgEnginePostItem, [this](platform::MessageEvent& event) {
        if (const RPostItem* item = event.payloadAs<RPostItem>())
            deliver(*item);
    });
}

void TPostMessageQueue::Register(QObject* window, int32_t id, Handler handler) {
    if (!window || !handler)
        return;
    bool first = false;
    {
        std::lock_guard lock(lock_);
        // The earlier handler stays; replacing it takes an Unregister first.
        if (registrations_.count({window, id}))
            return;
        // Must be computed before the insert: keys sort by window and then id, so equal bounds
        // over the whole id range mean the window has no entry yet.
        first = registrations_.lower_bound({window, INT32_MIN}) == registrations_.upper_bound({window, INT32_MAX});
        registrations_.emplace(Key{window, id}, std::make_shared<Handler>(std::move(handler)));
    }
    // A handler must never outlive the form it calls into.
    if (first)
        QObject::connect(window, &QObject::destroyed, receiver_, [this, window] { forget(window); });
}

void TPostMessageQueue::Unregister(const QObject* window, int32_t id) {
    std::lock_guard lock(lock_);
    registrations_.erase({window, id});
}

bool TPostMessageQueue::Post(const QObject* window, int32_t id, uint32_t wParam, int32_t lParam) {
    return platform::postMessage(receiver_, kMsgEnginePostItem, 0, 0,
                                 platform::makePayload(RPostItem{window, id, wParam, lParam}));
}

uint64_t TPostMessageQueue::Dropped_u64p() const {
    std::lock_guard lock(lock_);
    return dropped_;
}

void TPostMessageQueue::deliver(const RPostItem& item) {
    std::shared_ptr<Handler> handler;
    {
        std::lock_guard lock(lock_);
        const auto found = registrations_.find({item.WindowHandle_t, item.MsgId_n32});
        if (found == registrations_.end()) {
            ++dropped_;
            queueLog().warnEvery(std::chrono::seconds(30), "posted item %d for an unregistered window, dropped",
                                 item.MsgId_n32);
            return;
        }
        // Shared ownership keeps the handler alive through its call even if it unregisters itself,
        // and with lock_ released it can call Register or Unregister without deadlock.
        handler = found->second;
    }
    // A handler's exception is caught here, so it doesn't travel up into the message dispatch that
    // called deliver.
    try {
        (*handler)(item.MsgId_n32, item.WParam_u32, item.LParam_n32);
    } catch (const std::exception& e) {
        queueLog().warnEvery(std::chrono::seconds(30), "posted item %d: its handler failed: %s", item.MsgId_n32,
                             e.what());
    } catch (...) {
        queueLog().warnEvery(std::chrono::seconds(30), "posted item %d: its handler failed", item.MsgId_n32);
    }
}

void TPostMessageQueue::forget(const QObject* window) {
    std::lock_guard lock(lock_);
    // Erases the window's whole run of keys: its entries for -100 and 102, say, both lie between
    // these bounds, and no other window's do.
    registrations_.erase(registrations_.lower_bound({window, INT32_MIN}),
                         registrations_.upper_bound({window, INT32_MAX}));
}

void RegisterPostHandler(QObject* window, int32_t id, TPostMessageQueue::Handler handler) {
    TPostMessageQueue::Instance().Register(window, id, std::move(handler));
}

void UnregisterPostHandler(const QObject* window, int32_t id) { TPostMessageQueue::Instance().Unregister(window, id); }

bool PostToWindow(const QObject* window, int32_t id, uint32_t wParam, int32_t lParam) {
    return TPostMessageQueue::Instance().Post(window, id, wParam, lParam);
}

}  // namespace mediaengine
