#include "sharing/sender/tests/fake_receiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace sender::test {
namespace {

int listenOn(const char* address, uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    socklen_t length = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool sendAll(int fd, const Bytes& bytes) {
    size_t sent = 0;
    while (fd >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return fd >= 0;
}

uint32_t u32At(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

}  // namespace

struct FakeReceiver::State {
    uint64_t id = 0;
    std::string address;
    uint16_t controlPort = 0, dataPort = 0;
    int controlListen = -1, dataListen = -1;
    std::atomic<bool> stop{false};
    std::thread thread;

    mutable std::mutex mutex;  // everything below
    int control = -1, data = -1;
    Bytes controlIn, dataIn;
    bool loggedIn = false, dataOpened = false, holdControl = false;
    Login loginMode = Login::Accept;
    uint64_t loginDelay = 0;
    uint64_t replyAt = 0;  // 0: no reply pending
    Bytes reply;
    Data dataMode = Data::Accept;
    std::vector<uint64_t> loginTicks, closeTicks, heartTicks;
    std::vector<sharing::RMessage_SharerLogin> logins;
    std::vector<Bytes> controlMessages, dataOpenings;
    size_t dataConnections = 0, dataCloses = 0;
    std::vector<Frame> frames;

    void run();
    void onControlBytes();
    void onDataBytes();
};

FakeReceiver::FakeReceiver(uint64_t id, const char* address) : state_(std::make_unique<State>()) {
    state_->id = id;
    state_->address = address;
    state_->controlListen = listenOn(address, state_->controlPort);
    state_->dataListen = listenOn(address, state_->dataPort);
    state_->thread = std::thread([s = state_.get()] { s->run(); });
}

FakeReceiver::~FakeReceiver() {
    state_->stop = true;
    state_->thread.join();
    closeFd(state_->controlListen);
    closeFd(state_->dataListen);
    closeFd(state_->control);
    closeFd(state_->data);
}

void FakeReceiver::State::run() {
    while (!stop) {
        pollfd fds[4];
        int n = 0;
        {
            std::lock_guard lock(mutex);
            for (int fd : {controlListen, dataListen, holdControl ? -1 : control, data}) fds[n++] = {fd, POLLIN, 0};
        }
        ::poll(fds, nfds_t(n), 10);
        std::lock_guard lock(mutex);
        const uint64_t now = platform::GetTickCount64();
        if (replyAt != 0 && now >= replyAt) {
            sendAll(control, reply);
            replyAt = 0;
            loggedIn = true;
        }
        if (controlListen >= 0 && (fds[0].revents & POLLIN)) {
            const int fd = ::accept4(controlListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                closeFd(control);
                control = fd;
                controlIn.clear();
                loggedIn = false;
                replyAt = 0;
            }
        }
        if (dataListen >= 0 && (fds[1].revents & POLLIN)) {
            const int fd = ::accept4(dataListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                closeFd(data);
                data = fd;
                dataIn.clear();
                dataOpened = false;
                ++dataConnections;
            }
        }
        uint8_t chunk[65536];
        if (control >= 0 && control == fds[2].fd && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::recv(control, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0) {
                controlIn.insert(controlIn.end(), chunk, chunk + got);
                onControlBytes();
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                closeTicks.push_back(now);
                closeFd(control);
                replyAt = 0;
            }
        }
        if (data >= 0 && data == fds[3].fd && (fds[3].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::recv(data, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0) {
                dataIn.insert(dataIn.end(), chunk, chunk + got);
                onDataBytes();
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                ++dataCloses;
                closeFd(data);
            }
        }
    }
}

void FakeReceiver::State::onControlBytes() {
    const uint64_t now = platform::GetTickCount64();
    if (!loggedIn) {
        if (replyAt != 0 || controlIn.size() < sharing::kSharerLoginSize) return;
        loginTicks.push_back(now);
        const auto login = sharing::RMessage_SharerLogin::read(controlIn);
        if (login) logins.push_back(*login);
        controlIn.erase(controlIn.begin(), controlIn.begin() + sharing::kSharerLoginSize);
        if (!login) return;
        auto accepted = sharing::makeLoginAccepted(*login, id, 0xC0DE0000 + loginTicks.size());
        switch (loginMode) {
        case Login::Accept:
            reply = accepted.bytes();
            replyAt = now + loginDelay;
            if (replyAt == 0) replyAt = 1;
            break;
        case Login::WrongSubType:
            accepted.Head_r.SubType_e16 = 2;
            sendAll(control, accepted.bytes());
            break;
        case Login::Silence:
            break;
        case Login::CloseMidLogin:
            closeFd(control);
            break;
        }
        return;
    }
    while (controlIn.size() >= kMessageHeadSize) {
        const uint32_t size = u32At(controlIn, 4);
        if (size < kMessageHeadSize || controlIn.size() < size) return;
        Bytes message(controlIn.begin(), controlIn.begin() + size);
        controlIn.erase(controlIn.begin(), controlIn.begin() + size);
        if (message[9] == kMainForward)
            heartTicks.push_back(now);
        else
            controlMessages.push_back(std::move(message));
    }
}

void FakeReceiver::State::onDataBytes() {
    if (!dataOpened) {
        if (dataIn.size() < sharing::kCastDesktopSize) return;
        Bytes opening(dataIn.begin(), dataIn.begin() + sharing::kCastDesktopSize);
        dataIn.erase(dataIn.begin(), dataIn.begin() + sharing::kCastDesktopSize);
        dataOpenings.push_back(opening);
        dataOpened = true;
        const auto open = sharing::RMessage_CastDesktop::read(opening);
        if (!open || dataMode == Data::Silence) return;
        const auto answer = sharing::makeCastAnswer(
            *open, dataMode == Data::Accept ? sharing::kSubDataAccepted : sharing::kSubDataRefused);
        sendAll(data, answer.bytes());
    }
    while (dataIn.size() >= csrv::kFrameHeadSize) {
        const auto head = csrv::REncodedFrameHead::read(dataIn);
        if (!head || head->Size_n32 < int32_t(csrv::kFrameHeadSize)) {
            dataIn.erase(dataIn.begin());
            continue;
        }
        if (dataIn.size() < size_t(head->Size_n32)) return;
        frames.push_back({*head, Bytes(dataIn.begin() + csrv::kFrameHeadSize, dataIn.begin() + head->Size_n32)});
        dataIn.erase(dataIn.begin(), dataIn.begin() + head->Size_n32);
    }
}

bool FakeReceiver::ok() const { return state_->controlListen >= 0 && state_->dataListen >= 0; }
uint64_t FakeReceiver::id() const { return state_->id; }
uint16_t FakeReceiver::controlPort() const { return state_->controlPort; }
uint16_t FakeReceiver::dataPort() const { return state_->dataPort; }

sharing::RQDMXInfo FakeReceiver::info() const {
    sharing::RQDMXInfo info;
    info.ID_u64 = state_->id;
    info.Port_Cmd_u16 = state_->controlPort;
    info.IP_ac8 = state_->address;
    return info;
}

void FakeReceiver::setLogin(Login mode, std::chrono::milliseconds delay) {
    std::lock_guard lock(state_->mutex);
    state_->loginMode = mode;
    state_->loginDelay = uint64_t(delay.count());
}

void FakeReceiver::setData(Data mode) {
    std::lock_guard lock(state_->mutex);
    state_->dataMode = mode;
}

#define FAKE_GETTER(type, name)                  \
    type FakeReceiver::name() const {            \
        std::lock_guard lock(state_->mutex);     \
        return state_->name;                     \
    }
FAKE_GETTER(std::vector<uint64_t>, loginTicks)
FAKE_GETTER(std::vector<uint64_t>, closeTicks)
FAKE_GETTER(std::vector<uint64_t>, heartTicks)
FAKE_GETTER(std::vector<sharing::RMessage_SharerLogin>, logins)
FAKE_GETTER(std::vector<Bytes>, controlMessages)
FAKE_GETTER(std::vector<Bytes>, dataOpenings)
FAKE_GETTER(size_t, dataConnections)
FAKE_GETTER(size_t, dataCloses)
FAKE_GETTER(std::vector<FakeReceiver::Frame>, frames)
#undef FAKE_GETTER

bool FakeReceiver::sendControl(const Bytes& message) {
    std::lock_guard lock(state_->mutex);
    return state_->loggedIn && sendAll(state_->control, message);
}

bool FakeReceiver::askForShare(uint64_t viewer, int8_t level, uint64_t context) {
    sharing::RCastDesktopInfo info;
    info.YKFC_ID_u64 = state_->id;
    info.Sharer_ID_u64 = 0x77;
    info.Viewer_ID_u64 = viewer;
    info.Context_u64 = context;
    info.Port_u16 = state_->dataPort;
    info.StreamIndex_n8 = level;
    return sendControl(sharing::makeCastDesktop(sharing::kSubShareRequest, kComponentShareReceiver,
                                                kComponentSharingSender, info, 0, 1)
                           .bytes());
}

std::vector<sharing::RMessage_CastDesktop> FakeReceiver::castMessages(uint16_t subType) const {
    std::vector<sharing::RMessage_CastDesktop> out;
    for (const Bytes& m : controlMessages())
        if (const auto cast = sharing::RMessage_CastDesktop::read(m); cast && cast->Head_r.SubType_e16 == subType)
            out.push_back(*cast);
    return out;
}

void FakeReceiver::holdControl(bool hold) {
    std::lock_guard lock(state_->mutex);
    state_->holdControl = hold;
}

void FakeReceiver::dropControl() {
    std::lock_guard lock(state_->mutex);
    closeFd(state_->control);
    state_->loggedIn = false;
    state_->replyAt = 0;
}

void FakeReceiver::listen(bool on) {
    std::lock_guard lock(state_->mutex);
    if (!on) {
        closeFd(state_->controlListen);
        closeFd(state_->dataListen);
    } else if (state_->controlListen < 0) {
        state_->controlListen = listenOn(state_->address.c_str(), state_->controlPort);
        state_->dataListen = listenOn(state_->address.c_str(), state_->dataPort);
    }
}

}  // namespace sender::test
