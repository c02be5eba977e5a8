#include "libs/camera/tests/fake_camera_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace camtest {

namespace {

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

}  // namespace

std::vector<uint8_t> frameBytes(const char* tag, const char* command, uint32_t channel, const void* body,
                                uint32_t size, uint32_t declaredSize) {
    std::vector<uint8_t> f(16);
    std::memcpy(f.data(), tag, 4);
    std::memcpy(f.data() + 4, command, 4);
    put32(f.data() + 8, channel);
    put32(f.data() + 12, declaredSize);
    const auto* b = static_cast<const uint8_t*>(body);
    if (size) f.insert(f.end(), b, b + size);
    return f;
}

FakeCameraServer::~FakeCameraServer() { stop(); }

bool FakeCameraServer::start(uint16_t port) {
    stop();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port ? port : port_);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listenFd_ = fd;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void FakeCameraServer::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
    std::lock_guard lock(mutex_);
    if (clientFd_ >= 0) ::close(clientFd_);
    ::close(listenFd_);
    ::close(wakeFd_);
    clientFd_ = listenFd_ = wakeFd_ = -1;
}

bool FakeCameraServer::send(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    if (clientFd_ < 0) return false;
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(clientFd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

void FakeCameraServer::closeClient() {
    std::lock_guard lock(mutex_);
    if (clientFd_ >= 0) ::shutdown(clientFd_, SHUT_RDWR);
}

std::optional<size_t> FakeCameraServer::waitFor(const std::string& command, size_t from, int timeoutMs) {
    std::unique_lock lock(mutex_);
    std::optional<size_t> found;
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (size_t i = from; i < frames_.size(); ++i)
            if (frames_[i].command == command) {
                found = i;
                return true;
            }
        return false;
    });
    return found;
}

bool FakeCameraServer::waitConnections(int count, int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return connections_ >= count; });
}

std::vector<Frame> FakeCameraServer::frames() {
    std::lock_guard lock(mutex_);
    return frames_;
}

int FakeCameraServer::disconnects() {
    std::lock_guard lock(mutex_);
    return disconnects_;
}

int FakeCameraServer::connections() {
    std::lock_guard lock(mutex_);
    return connections_;
}

void FakeCameraServer::run() {
    std::vector<uint8_t> input;
    int client = -1;
    for (;;) {
        pollfd p[3] = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}, {client, POLLIN, 0}};
        ::poll(p, client >= 0 ? 3 : 2, 500);
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        if (p[1].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard lock(mutex_);
                if (clientFd_ >= 0) ::close(clientFd_);
                clientFd_ = client = fd;
                input.clear();
                ++connections_;
                changed_.notify_all();
            }
            continue;
        }
        if (client < 0 || !(p[2].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        uint8_t buffer[65536];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            std::lock_guard lock(mutex_);
            if (clientFd_ == client) {
                ::close(clientFd_);
                clientFd_ = -1;
            }
            ++disconnects_;
            changed_.notify_all();
            client = -1;
            continue;
        }
        input.insert(input.end(), buffer, buffer + n);
        while (input.size() >= 16 && input.size() >= 16 + get32(input.data() + 12)) {
            Frame f;
            f.tag.assign(reinterpret_cast<char*>(input.data()), 4);
            f.command.assign(reinterpret_cast<char*>(input.data() + 4), 4);
            f.channel = get32(input.data() + 8);
            const uint32_t size = get32(input.data() + 12);
            f.body.assign(input.begin() + 16, input.begin() + 16 + size);
            input.erase(input.begin(), input.begin() + 16 + size);
            if (onFrame) onFrame(*this, f);
            std::lock_guard lock(mutex_);
            frames_.push_back(std::move(f));
            changed_.notify_all();
        }
    }
}

}  // namespace camtest
