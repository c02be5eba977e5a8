#include "libs/camera/link/net_link.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

#include "libs/camera/include/camstream.h"
#include "libs/camera/util/logger.h"
#include "libs/camera/util/timestamp.h"

namespace camlink {

namespace {

constexpr size_t kReadChunk = 65536;
constexpr int kIdleWaitMs = 200;

bool knownTag(const uint8_t* tag) { return std::memcmp(tag, "MSG_", 4) == 0 || std::memcmp(tag, "DATA", 4) == 0; }

}  // namespace

NetLink::NetLink() = default;

NetLink::~NetLink() { stopLink(); }

void NetLink::setNotify(CamLinkNotifyFn notify, void* user) {
    std::lock_guard lock(mutex_);
    notify_ = notify;
    notifyUser_ = user;
}

void NetLink::setDataCallback(const char tag[4], CamLinkDataFn callback, void* user) {
    std::lock_guard lock(mutex_);
    std::memcpy(dataTag_, tag, 4);
    data_ = callback;
    dataUser_ = user;
}

bool NetLink::startLink() {
    if (started_) return true;
    epoll_.reset(::epoll_create1(EPOLL_CLOEXEC));
    wakeFd_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!epoll_ || !wakeFd_) {
        CAM_ERRCODE(errno, "camlink: no epoll or wake event");
        return false;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u32 = 0;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, wakeFd_.get(), &ev);
    stopping_ = false;
    if (!start()) return false;
    started_ = true;
    return true;
}

void NetLink::stopLink() {
    if (!started_) return;
    stopping_ = true;
    wake();
    join();
    started_ = false;
    std::lock_guard lock(mutex_);
    for (auto& [handle, c] : connections_) shut(*c);
    for (auto& c : closing_) shut(*c);
    connections_.clear();
    closing_.clear();
    queue_.clear();
    epoll_.reset();
    wakeFd_.reset();
}

void NetLink::wake() {
    if (!wakeFd_) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_.get(), &one, sizeof one);
}

CamLinkHandle NetLink::connect(const char* address, uint16_t port) {
    if (!started_ || !address) return 0;
    const auto host = common::net::lookupHost(address);
    if (!host) {
        CAM_ERR("camlink: address [%s] does not resolve", address);
        return 0;
    }
    auto c = std::make_shared<Connection>();
    c->peer.sin_family = AF_INET;
    c->peer.sin_addr = *host;
    c->peer.sin_port = htons(port);
    c->address = common::net::addressText(c->peer);
    c->port = port;
    {
        std::lock_guard lock(mutex_);
        do {
            ++lastHandle_;
        } while (lastHandle_ == 0 || connections_.count(lastHandle_));
        c->handle = lastHandle_;
        connections_[c->handle] = c;
    }
    CAM_INFO("camlink: connection [%u] to [%s:%u]", c->handle, c->address.c_str(), port);
    wake();
    return c->handle;
}

void NetLink::close(CamLinkHandle handle) {
    {
        std::lock_guard lock(mutex_);
        auto it = connections_.find(handle);
        if (it == connections_.end()) return;
        closing_.push_back(it->second);
        connections_.erase(it);
        std::erase_if(queue_, [handle](const Message& m) { return m.handle == handle; });
    }
    CAM_INFO("camlink: connection [%u] closed", handle);
    wake();
}

int32_t NetLink::send(CamLinkHandle handle, const char tag[4], const char command[4], uint32_t channel,
                      const void* body, uint32_t size) {
    if (!tag || !command || size > CAMLINK_MAX_BODY || (size > 0 && !body)) return -1;
    std::shared_ptr<Connection> c;
    {
        std::lock_guard lock(mutex_);
        auto it = connections_.find(handle);
        if (it == connections_.end() || it->second->state != State::Up) return -1;
        c = it->second;
    }
    uint8_t head[CAMLINK_HEAD_BYTES];
    std::memcpy(head, tag, 4);
    std::memcpy(head + 4, command, 4);
    camstream::putLe(head + 8, channel, 4);
    camstream::putLe(head + 12, size, 4);
    std::lock_guard sending(c->sendMutex);
    if (c->socket.fd() < 0) return -1;
    if (!c->socket.sendAll(head, sizeof head, kSendWaitMs) || (size && !c->socket.sendAll(body, size, kSendWaitMs)))
        return -1;
    return static_cast<int32_t>(CAMLINK_HEAD_BYTES + size);
}

int32_t NetLink::readMessage(CamLinkHandle* handle, char command[4], uint32_t* channel, uint8_t* buffer,
                             uint32_t capacity, uint32_t* size) {
    Message m;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return 0;
        m = std::move(queue_.front());
        queue_.pop_front();
    }
    if (handle) *handle = m.handle;
    if (command) std::memcpy(command, m.command, 4);
    if (channel) *channel = m.channel;
    if (m.body.size() > capacity || (!buffer && !m.body.empty())) return -1;
    if (!m.body.empty()) std::memcpy(buffer, m.body.data(), m.body.size());
    if (size) *size = static_cast<uint32_t>(m.body.size());
    return 1;
}

bool NetLink::peerAddress(CamLinkHandle handle, char* address, uint16_t* port) {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(handle);
    if (it == connections_.end()) return false;
    if (address) std::snprintf(address, 16, "%s", it->second->address.c_str());
    if (port) *port = it->second->port;
    return true;
}

void NetLink::notify(uint32_t code, CamLinkHandle handle) {
    CamLinkNotifyFn fn;
    void* user;
    {
        std::lock_guard lock(mutex_);
        fn = notify_;
        user = notifyUser_;
    }
    if (fn) fn(user, code, handle);
}

void NetLink::shut(Connection& c) {
    if (c.socket.fd() >= 0 && epoll_) ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, c.socket.fd(), nullptr);
    std::lock_guard sending(c.sendMutex);
    c.socket.close();
    c.filled = 0;
    c.input.clear();
    c.input.shrink_to_fit();
}

void NetLink::attempt(const std::shared_ptr<Connection>& c, uint64_t now) {
    if (!c->socket.startConnect(c->peer)) {
        c->dueMs = now + kRetryMs;
        return;
    }
    epoll_event ev{};
    ev.events = EPOLLOUT;
    ev.data.u32 = c->handle;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, c->socket.fd(), &ev);
    c->state = State::Connecting;
    c->dueMs = now + kConnectWaitMs;
}

void NetLink::breakConnection(const std::shared_ptr<Connection>& c, const char* why) {
    const bool wasUp = c->state == State::Up;
    shut(*c);
    {
        std::lock_guard lock(mutex_);
        c->state = State::Waiting;
    }
    c->dueMs = camsdk::tickCountMs() + kRetryMs;
    if (!wasUp) return;
    CAM_INFO("camlink: connection [%u] to [%s:%u] broken: %s", c->handle, c->address.c_str(), c->port, why);
    notify(CAMLINK_BROKEN, c->handle);
}

bool NetLink::deliverFrames(Connection& c) {
    size_t at = 0;
    bool good = true;
    while (c.filled - at >= CAMLINK_HEAD_BYTES) {
        const uint8_t* head = c.input.data() + at;
        const uint32_t length = static_cast<uint32_t>(camstream::getLe(head + 12, 4));
        if (!knownTag(head) || length > CAMLINK_MAX_BODY) {
            CAM_ERR("camlink: connection [%u] sent a bad frame (tag %.4s, length %u)", c.handle,
                    reinterpret_cast<const char*>(head), length);
            good = false;
            break;
        }
        if (c.filled - at - CAMLINK_HEAD_BYTES < length) break;
        const uint8_t* body = head + CAMLINK_HEAD_BYTES;
        const uint32_t channel = static_cast<uint32_t>(camstream::getLe(head + 8, 4));
        CamLinkDataFn data = nullptr;
        void* dataUser = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (data_ && std::memcmp(dataTag_, head, 4) == 0) {
                data = data_;
                dataUser = dataUser_;
            } else {
                Message m{c.handle, {}, channel, std::vector<uint8_t>(body, body + length)};
                std::memcpy(m.command, head + 4, 4);
                queue_.push_back(std::move(m));
            }
        }
        if (data)
            data(dataUser, c.handle, reinterpret_cast<const char*>(head + 4), channel, body, length);
        else
            notify(CAMLINK_MESSAGE, c.handle);
        at += CAMLINK_HEAD_BYTES + length;
    }
    if (at > 0) {
        std::memmove(c.input.data(), c.input.data() + at, c.filled - at);
        c.filled -= at;
    }
    return good;
}

void NetLink::serve(const std::shared_ptr<Connection>& c, uint32_t events) {
    if (c->state == State::Connecting) {
        if (!c->socket.connected()) {
            breakConnection(c, "connect failed");
            return;
        }
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.u32 = c->handle;
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, c->socket.fd(), &ev);
        {
            std::lock_guard lock(mutex_);
            c->state = State::Up;
        }
        c->everUp = true;
        CAM_INFO("camlink: connection [%u] to [%s:%u] up", c->handle, c->address.c_str(), c->port);
        notify(CAMLINK_UP, c->handle);
        return;
    }
    if (c->state != State::Up) return;
    (void)events;
    for (;;) {
        if (c->input.size() < c->filled + kReadChunk) c->input.resize(c->filled + kReadChunk);
        const long n = c->socket.readSome(c->input.data() + c->filled, c->input.size() - c->filled);
        if (n == -1) return;
        if (n <= 0) {
            breakConnection(c, n == 0 ? "closed by the peer" : "receive failed");
            return;
        }
        c->filled += static_cast<size_t>(n);
        if (!deliverFrames(*c)) {
            breakConnection(c, "bad frame");
            return;
        }
    }
}

void NetLink::run() {
    epoll_event events[32];
    while (!stopping_) {
        std::vector<std::shared_ptr<Connection>> closing, all;
        {
            std::lock_guard lock(mutex_);
            closing.swap(closing_);
            for (auto& [handle, c] : connections_) all.push_back(c);
        }
        for (auto& c : closing) shut(*c);
        const uint64_t now = camsdk::tickCountMs();
        for (auto& c : all) {
            if (c->state == State::Waiting && c->dueMs <= now) attempt(c, now);
            else if (c->state == State::Connecting && c->dueMs <= now) breakConnection(c, "connect timed out");
        }
        const int n = ::epoll_wait(epoll_.get(), events, 32, kIdleWaitMs);
        for (int i = 0; i < n && !stopping_; ++i) {
            const CamLinkHandle handle = events[i].data.u32;
            if (handle == 0) {
                uint64_t count;
                [[maybe_unused]] const ssize_t r = ::read(wakeFd_.get(), &count, sizeof count);
                continue;
            }
            std::shared_ptr<Connection> c;
            {
                std::lock_guard lock(mutex_);
                auto it = connections_.find(handle);
                if (it != connections_.end()) c = it->second;
            }
            if (c) serve(c, events[i].events);
        }
    }
}

}  // namespace camlink
