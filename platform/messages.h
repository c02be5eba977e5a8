#pragma once
// Posted window messages inside one program, as Qt events whose type is the
// message number. Worker threads post; the main thread's event loop delivers.
// Whatever a message carries beyond its two integers travels as an owned
// payload that goes with the event: Qt deletes a posted event after delivery,
// when its target dies first and when the loop ends, so the payload is freed
// exactly once whether or not anyone handled it.
#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace platform {

// Every message number of the system lies in Qt's user range.
constexpr int kFirstMessage = QEvent::User;     // 1000
constexpr int kLastMessage = QEvent::MaxUser;   // 65535
// Copy-data between programs arrives as this event type: the number Windows
// used (74) lies below Qt's user range, and no message of the system uses this one.
constexpr int kCopyDataMessage = 65074;

// A number a MessageEvent may carry: in the user range and not the copy-data type.
constexpr bool isPostableMessage(int message) {
    return message >= kFirstMessage && message <= kLastMessage && message != kCopyDataMessage;
}

struct MessagePayload {
    virtual ~MessagePayload() = default;
};

template <class T>
struct Payload final : MessagePayload {
    explicit Payload(T v) : value(std::move(v)) {}
    T value;
};

template <class T>
std::unique_ptr<MessagePayload> makePayload(T value) {
    return std::make_unique<Payload<T>>(std::move(value));
}

class MessageEvent : public QEvent {
public:
    // message must satisfy isPostableMessage (postMessage checks before it builds one).
    MessageEvent(int message, int64_t wParam, int64_t lParam,
                 std::unique_ptr<MessagePayload> payload = {});

    int message() const { return static_cast<int>(type()); }
    int64_t wParam() const { return wParam_; }
    int64_t lParam() const { return lParam_; }
    MessagePayload* payload() const { return payload_.get(); }
    // The payload as a T, or nullptr when there is none or it holds another type.
    template <class T>
    T* payloadAs() const {
        auto* typed = dynamic_cast<Payload<T>*>(payload_.get());
        return typed ? &typed->value : nullptr;
    }
    // For handlers that keep the payload beyond the event.
    std::unique_ptr<MessagePayload> takePayload() { return std::move(payload_); }

private:
    int64_t wParam_;
    int64_t lParam_;
    std::unique_ptr<MessagePayload> payload_;
};

// Bytes another program handed over by copy-data, with its dwData tag. A
// sender that waits for the handler is told when the event is done with:
// whenDone runs as the event is destroyed, which Qt does right after its
// delivery (or when it is thrown away undelivered).
class CopyDataEvent : public QEvent {
public:
    CopyDataEvent(uint64_t dwData, std::vector<uint8_t> data, std::function<void()> whenDone = {});
    ~CopyDataEvent() override;
    CopyDataEvent(const CopyDataEvent&) = delete;
    CopyDataEvent& operator=(const CopyDataEvent&) = delete;
    uint64_t dwData() const { return dwData_; }
    const std::vector<uint8_t>& data() const { return data_; }

private:
    uint64_t dwData_;
    std::vector<uint8_t> data_;
    std::function<void()> whenDone_;
};

// Safe from any thread. False (the payload freed at once) when the target is
// null or the number is not postable.
bool postMessage(QObject* target, int message, int64_t wParam, int64_t lParam,
                 std::unique_ptr<MessagePayload> payload = {});

// Message number to handler: a form adds one row per message it takes and calls
// dispatch from its event(). Handlers run on the form's thread; what they throw
// is logged and goes no further.
class MessageTable {
public:
    using Handler = std::function<void(MessageEvent&)>;
    using CopyDataHandler = std::function<void(CopyDataEvent&)>;
    struct Route {
        int message;
        Handler handle;
    };

    explicit MessageTable(std::string_view area) : log_(area) {}
    MessageTable(std::string_view area, std::initializer_list<Route> routes);

    // False (nothing added) when the number is not postable.
    bool route(int message, Handler handle);
    void routeCopyData(CopyDataHandler handle) { copyData_ = std::move(handle); }

    // True when the event is a MessageEvent or CopyDataEvent (handled, or counted
    // as unhandled and dropped); false for any other event, which the caller passes on.
    bool dispatch(QEvent* event);
    uint64_t unhandled() const { return unhandled_; }

private:
    void runGuarded(int message, const std::function<void()>& body);

    Log log_;
    std::unordered_map<int, Handler> routes_;
    CopyDataHandler copyData_;
    uint64_t unhandled_ = 0;
};

// A plain object that takes messages through its own table, for code that has
// no form of its own to receive on.
class MessageReceiver : public QObject {
public:
    explicit MessageReceiver(std::string_view area, QObject* parent = nullptr)
        : QObject(parent), table_(area) {}
    MessageTable& table() { return table_; }

protected:
    bool event(QEvent* event) override;

private:
    MessageTable table_;
};

}  // namespace platform
