#include "platform/presence.h"

#include "platform/linux/presence_socket.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/presence_datagram.h"
#include "platform/random.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace platform {
namespace {

using presence_detail::SendResult;

// Long enough to ride out a burst (the kernel queues only a few datagrams per
// receiver), short enough that a caller on the main thread does not stall.
constexpr int kRoomWaitMs = 500;

Log& presenceLog() {
    static Log log{"presence"};
    return log;
}

bool sendDatagram(const RemoteWindow& window, const std::optional<std::vector<uint8_t>>& datagram,
                  int message) {
    if (!datagram) {
        presenceLog().warnEvery(std::chrono::seconds(10),
                                "message %d to window %s refused: bad number or payload too big",
                                message, window.caption().c_str());
        return false;
    }
    const SendResult result = presence_detail::sendTo(window.address(), *datagram, kRoomWaitMs);
    if (result == SendResult::Full)
        presenceLog().warnEvery(std::chrono::seconds(10), "window %s: queue full, message %d lost",
                                window.caption().c_str(), message);
    return result == SendResult::Sent;
}

}  // namespace

NamedMutex::NamedMutex(std::string name, std::unique_ptr<presence_detail::Socket> socket)
    : name_(std::move(name)), socket_(std::move(socket)) {}
NamedMutex::NamedMutex(NamedMutex&&) noexcept = default;
NamedMutex& NamedMutex::operator=(NamedMutex&&) noexcept = default;
NamedMutex::~NamedMutex() = default;

std::optional<NamedMutex> NamedMutex::claim(std::string_view name) {
    auto socket = presence_detail::bindName(presence_detail::mutexAddress(name));
    if (!socket) return std::nullopt;
    return NamedMutex{std::string(name),
                      std::make_unique<presence_detail::Socket>(std::move(socket))};
}

bool mutexExists(std::string_view name) {
    return presence_detail::nameExists(presence_detail::mutexAddress(name));
}

std::optional<RemoteWindow> findWindow(std::string_view caption) {
    std::string address = presence_detail::windowAddress(caption);
    if (!presence_detail::nameExists(address)) return std::nullopt;
    return RemoteWindow{std::string(caption), std::move(address)};
}

bool isWindowPresent(std::string_view caption) { return findWindow(caption).has_value(); }

bool postMessage(const RemoteWindow& window, int message, int64_t wParam, int64_t lParam) {
    return sendDatagram(window, presence_wire::encodePost(message, wParam, lParam), message);
}

bool copyData(const RemoteWindow& window, uint64_t dwData, std::span<const uint8_t> bytes) {
    return sendDatagram(window, presence_wire::encodeCopyData(dwData, bytes), kCopyDataMessage);
}

bool copyDataAndWait(const RemoteWindow& window, uint64_t dwData, std::span<const uint8_t> bytes,
                     std::chrono::milliseconds timeout) {
    // Each call has a socket name of its own, so the token only tells this
    // sender's answer from a stray datagram.
    static std::atomic<uint64_t> calls{0};
    const uint64_t token = platform::randomU64().value_or(0) ^ ++calls;
    const auto datagram = presence_wire::encodeCopyDataAnswered(dwData, token, bytes);
    if (!datagram) {
        presenceLog().warnEvery(std::chrono::seconds(10), "copy-data of %zu bytes to window %s refused: too big",
                                bytes.size(), window.caption().c_str());
        return false;
    }
    const SendResult result = presence_detail::sendAndAwait(
        window.address(), *datagram, static_cast<int>(std::clamp<int64_t>(timeout.count(), 0, INT32_MAX)),
        [token](std::span<const uint8_t> answer) {
            presence_wire::Datagram d;
            return presence_wire::decode(answer, d) == presence_wire::Fault::None &&
                   d.kind == presence_wire::Kind::Answer && static_cast<uint64_t>(d.lParam) == token;
        });
    if (result == SendResult::Unanswered || result == SendResult::Full)
        presenceLog().warnEvery(std::chrono::seconds(10), "window %s did not take copy-data within %lld ms",
                                window.caption().c_str(), static_cast<long long>(timeout.count()));
    return result == SendResult::Sent;
}

}  // namespace platform
