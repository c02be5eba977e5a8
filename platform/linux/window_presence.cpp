#include <poll.h>
#include <sys/socket.h>

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>

#include "platform/linux/presence_socket.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/presence_datagram.h"
#include "platform/thread.h"

namespace platform {
namespace presence_detail {
namespace {

constexpr int kPollMs = 100;  // how long a stop request may wait

}  // namespace

// Reads the window's socket on its own thread and posts what arrives to the target.
class Receiver {
public:
    Receiver(std::string caption, Socket socket, QObject* target)
        : caption_(std::move(caption)),
          socket_(std::move(socket)),
          target_(target),
          log_("presence"),
          buffer_(presence_wire::kHeadBytes + presence_wire::kMaxPayloadBytes) {}
    ~Receiver() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void start() { thread_ = std::thread([this] { run(); }); }

    const std::string& caption() const { return caption_; }
    uint64_t delivered() const { return delivered_; }
    uint64_t dropped() const { return dropped_; }

private:
    void run();
    void readOne();
    void deliver(const presence_wire::Datagram& d);
    void drop(presence_wire::Fault fault, size_t bytes);

    const std::string caption_;
    const Socket socket_;
    QObject* const target_;
    Log log_;
    std::vector<uint8_t> buffer_;  // only the receiver thread touches it
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> delivered_{0};
    std::atomic<uint64_t> dropped_{0};
    std::thread thread_;
};

void Receiver::run() {
    nameCurrentThread("wall-presence");
    while (!stop_) {
        pollfd p{socket_.fd(), POLLIN, 0};
        const int rc = ::poll(&p, 1, kPollMs);
        if (rc < 0 && errno != EINTR) {
            log_.error("window %s: poll: %s; receiver ends", caption_.c_str(), std::strerror(errno));
            return;
        }
        if (rc <= 0) continue;
        try {
            readOne();
        } catch (const std::exception& e) {
            log_.error("window %s: %s", caption_.c_str(), e.what());
        }
    }
}

void Receiver::readOne() {
    // MSG_TRUNC makes recv tell the real length of a datagram too big for the buffer.
    const ssize_t n = ::recv(socket_.fd(), buffer_.data(), buffer_.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0) {
        if (errno != EAGAIN && errno != EINTR)
            log_.warnEvery(std::chrono::seconds(10), "window %s: recv: %s", caption_.c_str(),
                           std::strerror(errno));
        return;
    }
    const auto size = static_cast<size_t>(n);
    if (size > buffer_.size()) return drop(presence_wire::Fault::Size, size);
    presence_wire::Datagram d;
    const auto fault = presence_wire::decode(std::span(buffer_.data(), size), d);
    if (fault != presence_wire::Fault::None) return drop(fault, size);
    deliver(d);
}

void Receiver::deliver(const presence_wire::Datagram& d) {
    QEvent* event = nullptr;
    if (d.kind == presence_wire::Kind::CopyData)
        event = new CopyDataEvent(static_cast<uint64_t>(d.wParam),
                                  std::vector<uint8_t>(d.payload.begin(), d.payload.end()));
    else
        event = new MessageEvent(d.message, d.wParam, d.lParam);
    QCoreApplication::postEvent(target_, event);
    ++delivered_;
}

void Receiver::drop(presence_wire::Fault fault, size_t bytes) {
    ++dropped_;
    log_.warnEvery(std::chrono::seconds(10), "window %s: datagram of %zu bytes dropped: %s",
                   caption_.c_str(), bytes, presence_wire::faultText(fault));
}

}  // namespace presence_detail

std::optional<WindowPresence> WindowPresence::claim(std::string_view caption, QObject* target) {
    if (!target) return std::nullopt;
    auto socket = presence_detail::bindName(presence_detail::windowAddress(caption));
    if (!socket) return std::nullopt;
    auto receiver = std::make_unique<presence_detail::Receiver>(std::string(caption),
                                                                std::move(socket), target);
    try {
        receiver->start();
    } catch (const std::exception& e) {
        Log("presence").error("window %.*s: no receiver thread: %s", static_cast<int>(caption.size()),
                              caption.data(), e.what());
        return std::nullopt;
    }
    return WindowPresence{std::move(receiver)};
}

WindowPresence::WindowPresence(std::unique_ptr<presence_detail::Receiver> receiver)
    : receiver_(std::move(receiver)) {}
WindowPresence::WindowPresence(WindowPresence&&) noexcept = default;
WindowPresence& WindowPresence::operator=(WindowPresence&&) noexcept = default;
WindowPresence::~WindowPresence() = default;

const std::string& WindowPresence::caption() const { return receiver_->caption(); }
uint64_t WindowPresence::delivered() const { return receiver_->delivered(); }
uint64_t WindowPresence::dropped() const { return receiver_->dropped(); }

}  // namespace platform
