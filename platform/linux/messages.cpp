#include "platform/messages.h"

#include <QCoreApplication>

#include <cassert>
#include <exception>

namespace platform {
namespace {

Log& postLog() {
    static Log log{"messages"};
    return log;
}

}  // namespace

MessageEvent::MessageEvent(int message, int64_t wParam, int64_t lParam,
                           std::unique_ptr<MessagePayload> payload)
    : QEvent(static_cast<QEvent::Type>(message)),
      wParam_(wParam),
      lParam_(lParam),
      payload_(std::move(payload)) {
    assert(isPostableMessage(message));
}

CopyDataEvent::CopyDataEvent(uint64_t dwData, std::vector<uint8_t> data, std::function<void()> whenDone)
    : QEvent(static_cast<QEvent::Type>(kCopyDataMessage)),
      dwData_(dwData),
      data_(std::move(data)),
      whenDone_(std::move(whenDone)) {}

CopyDataEvent::~CopyDataEvent() {
    if (!whenDone_) return;
    try {
        whenDone_();
    } catch (const std::exception& e) {
        postLog().error("copy-data answer: %s", e.what());
    }
}

bool postMessage(QObject* target, int message, int64_t wParam, int64_t lParam,
                 std::unique_ptr<MessagePayload> payload) {
    if (!target || !isPostableMessage(message)) {
        postLog().warnEvery(std::chrono::seconds(10), "message %d %s, refused", message,
                            target ? "outside the postable range" : "to no target");
        return false;
    }
    QCoreApplication::postEvent(target, new MessageEvent(message, wParam, lParam, std::move(payload)));
    return true;
}

MessageTable::MessageTable(std::string_view area, std::initializer_list<Route> routes) : log_(area) {
    for (const Route& r : routes) route(r.message, r.handle);
}

bool MessageTable::route(int message, Handler handle) {
    if (!isPostableMessage(message)) {
        log_.error("handler for message %d: not a postable number, ignored", message);
        return false;
    }
    routes_[message] = std::move(handle);
    return true;
}

bool MessageTable::dispatch(QEvent* event) {
    const int type = static_cast<int>(event->type());
    // Qt hands out user-range types too (registerEventType), so the class decides.
    if (type < kFirstMessage || type > kLastMessage) return false;
    if (auto* copy = dynamic_cast<CopyDataEvent*>(event)) {
        if (copyData_) {
            runGuarded(type, [&] { copyData_(*copy); });
            return true;
        }
    } else if (auto* message = dynamic_cast<MessageEvent*>(event)) {
        if (const auto row = routes_.find(type); row != routes_.end() && row->second) {
            runGuarded(type, [&] { row->second(*message); });
            return true;
        }
    } else {
        return false;
    }
    ++unhandled_;
    log_.warnEvery(std::chrono::seconds(30), "message %d has no handler, dropped", type);
    return true;
}

void MessageTable::runGuarded(int message, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        log_.error("handler of message %d threw: %s", message, e.what());
    } catch (...) {
        log_.error("handler of message %d threw", message);
    }
}

bool MessageReceiver::event(QEvent* event) {
    return table_.dispatch(event) || QObject::event(event);
}

}  // namespace platform
