#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>

#include <atomic>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <exception>
#include <optional>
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

// The kernel stamps every datagram with its sender's credentials once the
// socket asks for them; a sender cannot claim another user's without
// privileges. The control room has space for them alone, so descriptors a
// sender passes never reach this process (the kernel releases them).
std::optional<ucred> senderOf(msghdr& msg) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS ||
            c->cmsg_len < CMSG_LEN(sizeof(ucred)))
            continue;
        ucred cred{};
        std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
        return cred;
    }
    return std::nullopt;
}

}  // namespace

// Reads the window's socket on its own thread and posts what arrives to the target.
class Receiver {
public:
    Receiver(std::string caption, Socket socket, QObject* target, MessageAdmission admit)
        : caption_(std::move(caption)),
          socket_(std::move(socket)),
          target_(target),
          admit_(std::move(admit)),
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
    uint64_t foreignUser() const { return foreignUser_; }
    uint64_t refused() const { return refused_; }

private:
    void run();
    void readOne();
    // The sender's pid, or nullopt (counted) when it is not of this user.
    std::optional<int> senderOfThisUser(msghdr& msg);
    void deliver(const presence_wire::Datagram& d, int senderPid, const sockaddr_un& from, socklen_t fromLength);
    void drop(presence_wire::Fault fault, size_t bytes);

    const std::string caption_;
    const Socket socket_;
    QObject* const target_;
    const MessageAdmission admit_;
    Log log_;
    std::vector<uint8_t> buffer_;  // only the receiver thread touches it
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> delivered_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> foreignUser_{0};
    std::atomic<uint64_t> refused_{0};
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
    iovec data{buffer_.data(), buffer_.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    sockaddr_un from{};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &data;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // MSG_TRUNC makes recvmsg tell the real length of a datagram too big for the buffer.
    const ssize_t n = ::recvmsg(socket_.fd(), &msg, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
    if (n < 0) {
        if (errno != EAGAIN && errno != EINTR)
            log_.warnEvery(std::chrono::seconds(10), "window %s: recv: %s", caption_.c_str(),
                           std::strerror(errno));
        return;
    }
    const auto senderPid = senderOfThisUser(msg);
    if (!senderPid) return;
    const auto size = static_cast<size_t>(n);
    if (size > buffer_.size()) return drop(presence_wire::Fault::Size, size);
    presence_wire::Datagram d;
    const auto fault = presence_wire::decode(std::span(buffer_.data(), size), d);
    if (fault == presence_wire::Fault::None && d.kind == presence_wire::Kind::Answer)
        return drop(presence_wire::Fault::Kind, size);  // answers go to senders, never to a window
    if (fault != presence_wire::Fault::None) return drop(fault, size);
    deliver(d, *senderPid, from, msg.msg_namelen);
}

// Abstract socket names carry no permissions: any process in the network
// namespace can send here, whoever runs it.
std::optional<int> Receiver::senderOfThisUser(msghdr& msg) {
    const auto sender = senderOf(msg);
    if (sender && sender->uid == ::geteuid()) return static_cast<int>(sender->pid);
    ++foreignUser_;
    if (sender)
        log_.warnEvery(std::chrono::seconds(10), "window %s: datagram from process %d of user %u dropped",
                       caption_.c_str(), static_cast<int>(sender->pid), static_cast<unsigned>(sender->uid));
    else
        log_.warnEvery(std::chrono::seconds(10), "window %s: datagram without its sender's credentials dropped",
                       caption_.c_str());
    return std::nullopt;
}

// The name the kernel gave a waiting sender's socket (abstract), or nullopt.
std::optional<std::string> answerAddress(const sockaddr_un& from, socklen_t length) {
    const size_t nameAt = offsetof(sockaddr_un, sun_path);
    if (length <= nameAt + 1 || length > sizeof from || from.sun_path[0] != '\0') return std::nullopt;
    return std::string(from.sun_path + 1, length - nameAt - 1);
}

void Receiver::deliver(const presence_wire::Datagram& d, int senderPid, const sockaddr_un& from,
                       socklen_t fromLength) {
    const bool copy = d.kind == presence_wire::Kind::CopyData || d.kind == presence_wire::Kind::CopyDataAnswered;
    if (admit_) {
        const IncomingMessage incoming{copy ? kCopyDataMessage : d.message, d.wParam, d.lParam,
                                       copy ? d.payload.size() : 0, senderPid};
        if (!admit_(incoming)) {
            ++refused_;
            return;
        }
    }
    QEvent* event = nullptr;
    std::function<void()> answer;
    if (d.kind == presence_wire::Kind::CopyDataAnswered) {
        if (const auto to = answerAddress(from, fromLength))
            answer = [to = *to, token = static_cast<uint64_t>(d.lParam)] {
                presence_detail::sendTo(to, presence_wire::encodeAnswer(token), 0);
            };
    }
    if (copy)
        event = new CopyDataEvent(static_cast<uint64_t>(d.wParam),
                                  std::vector<uint8_t>(d.payload.begin(), d.payload.end()), std::move(answer));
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

std::optional<WindowPresence> WindowPresence::claim(std::string_view caption, QObject* target,
                                                    MessageAdmission admit) {
    if (!target) return std::nullopt;
    // A datagram sent between the bind and a later option would come without
    // its sender and be dropped as a stranger's.
    auto socket = presence_detail::bindName(presence_detail::windowAddress(caption),
                                            presence_detail::Credentials::Received);
    if (!socket) return std::nullopt;
    auto receiver = std::make_unique<presence_detail::Receiver>(std::string(caption), std::move(socket),
                                                                target, std::move(admit));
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
uint64_t WindowPresence::foreignUser() const { return receiver_->foreignUser(); }
uint64_t WindowPresence::refused() const { return receiver_->refused(); }

}  // namespace platform
