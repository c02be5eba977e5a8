#include "libs/camera/client/net_cmd.h"

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "libs/camera/client/buffer_pool.h"
#include "libs/camera/client/net_head.h"
#include "libs/camera/util/logger.h"

namespace camclient {

namespace {

// Shared with the servers; a deployment may set its own.
constexpr uint32_t kDefaultStampMultiplier = 0x2F6B5A3Du;

uint32_t stampMultiplier() {
    static const uint32_t value = [] {
        const char* text = std::getenv("CAMSDK_STAMP_MULTIPLIER");
        if (!text || !*text) return kDefaultStampMultiplier;
        char* end = nullptr;
        const unsigned long v = std::strtoul(text, &end, 0);
        if (*end || v > 0xFFFFFFFFul) {
            CAM_ERR("CAMSDK_STAMP_MULTIPLIER [%s] is not a 32-bit number: the default stands", text);
            return kDefaultStampMultiplier;
        }
        return static_cast<uint32_t>(v);
    }();
    return value;
}

}  // namespace

uint32_t clientStamp() {
    static const uint32_t stamp = static_cast<uint32_t>(std::time(nullptr));
    return stamp;
}

uint32_t stampAnswer(uint32_t stamp) { return stamp * stampMultiplier(); }

CNetCmd::CNetCmd(const CNetCmd& other) {
    std::lock_guard lock(other.mutex_);
    link_ = other.link_;
    handle_ = other.handle_;
    loginHandle_ = other.loginHandle_;
    address_ = other.address_;
    port_ = other.port_;
    user_ = other.user_;
    password_ = other.password_;
    channel_ = other.channel_;
    openCount_ = 0;
    streamType_ = other.streamType_;
}

void CNetCmd::setAddress(const std::string& address, uint16_t port) {
    std::lock_guard lock(mutex_);
    if (address == address_ && port == port_) return;
    address_ = address;
    port_ = port;
    handle_ = 0;
}

bool CNetCmd::bind(NetObject* link, CamLinkHandle handle) {
    if (!CAM_CHECK(link != nullptr) || !CAM_CHECK(handle != 0)) return false;
    std::lock_guard lock(mutex_);
    link_ = link;
    handle_ = handle;
    loginHandle_ = handle;
    return true;
}

std::string CNetCmd::peerAddress() const {
    std::lock_guard lock(mutex_);
    return address_;
}

CamLinkHandle CNetCmd::handle() const {
    std::lock_guard lock(mutex_);
    return handle_;
}

uint32_t CNetCmd::channel() const {
    std::lock_guard lock(mutex_);
    return channel_;
}

void CNetCmd::copyCredentials(const CNetCmd& from) {
    std::string user, password;
    from.credentials(&user, &password);
    setCredentials(user, password);
}

void CNetCmd::setCredentials(const std::string& user, const std::string& password) {
    std::lock_guard lock(mutex_);
    user_ = user;
    password_ = password;
}

bool CNetCmd::sameCredentials(const std::string& user, const std::string& password) const {
    std::lock_guard lock(mutex_);
    return strcasecmp(user.c_str(), user_.c_str()) == 0 && password == password_;
}

void CNetCmd::credentials(std::string* user, std::string* password) const {
    std::lock_guard lock(mutex_);
    if (user) *user = user_;
    if (password) *password = password_;
}

bool CNetCmd::sameHandleAndChannel(CamLinkHandle handle, uint32_t channel) const {
    std::lock_guard lock(mutex_);
    return handle_ == handle && channel_ == channel;
}

bool CNetCmd::sameHandle(CamLinkHandle handle) const {
    std::lock_guard lock(mutex_);
    return handle_ == handle;
}

int CNetCmd::streamType() const {
    std::lock_guard lock(mutex_);
    return streamType_;
}

void CNetCmd::setStreamType(int type) {
    std::lock_guard lock(mutex_);
    streamType_ = type == 0 ? 0 : 1;
}

void CNetCmd::fillHead(uint8_t* head) const {
    std::memset(head, 0, kHeadBytes);
    putU32(head, kKindAt, kHeadKind);
    putU32(head, kStampAt, clientStamp());
    std::lock_guard lock(mutex_);
    putText(head, kUserAt, user_, kCredentialChars);
    putText(head, kPasswordAt, password_, kCredentialChars);
}

template <typename Fields>
int32_t CNetCmd::send(const char command[4], uint32_t channel, const void* payload, uint32_t size, Fields fields) {
    NetObject* link;
    CamLinkHandle handle;
    {
        std::lock_guard lock(mutex_);
        link = link_;
        handle = handle_;
    }
    if (!link || handle == 0) return -1;
    if (size > BufferPool::kBufferBytes - kHeadBytes || (size && !payload)) {
        CAM_ERR("command %.4s: payload of %u bytes does not fit", command, size);
        return -1;
    }
    auto buffer = BufferPool::instance().take();
    uint8_t* head = buffer.data();
    fillHead(head);
    fields(head);
    if (size) std::memcpy(head + kHeadBytes, payload, size);
    return link->ops->Send(link, handle, "MSG_", command, channel, head, static_cast<uint32_t>(kHeadBytes + size));
}

namespace {
auto noFields = [](uint8_t*) {};
}

int32_t CNetCmd::sendLogin() {
    const int32_t r = send("LOGI", 0, nullptr, 0, noFields);
    CAM_INFO("send login() [%u]", handle());
    return r;
}

int32_t CNetCmd::sendLogout() { return send("LOGO", 0, nullptr, 0, noFields); }

int32_t CNetCmd::requestDeviceList() { return send("DLST", 0, nullptr, 0, noFields); }

int32_t CNetCmd::sendEvent() { return send("EVET", channel(), nullptr, 0, noFields); }

int32_t CNetCmd::sendEvent(const char* text) {
    if (!text) return sendEvent();
    return send("EVET", channel(), text, static_cast<uint32_t>(std::strlen(text) + 1), noFields);
}

int32_t CNetCmd::panTiltControl(const void* payload, uint32_t size) {
    return send("YTCT", channel(), payload, size, noFields);
}

int32_t CNetCmd::matrixControl(const void* payload, uint32_t size) {
    return send("MXCT", channel(), payload, size, noFields);
}

int32_t CNetCmd::openChannel() {
    bool first;
    {
        std::lock_guard lock(mutex_);
        if (handle_ == 0 && link_ && !address_.empty()) {
            handle_ = link_->ops->Connect(link_, address_.c_str(), port_);
            CAM_INFO("open channel: connected again to [%s:%u] as [%u]", address_.c_str(), port_, handle_);
        }
        first = openCount_++ == 0;
    }
    return first ? reopenChannel() : requestKeyFrame();
}

int32_t CNetCmd::reopenChannel() {
    const uint8_t type = static_cast<uint8_t>(streamType());
    {
        std::lock_guard lock(mutex_);
        if (openCount_ == 0) openCount_ = 1;
    }
    return send("OPEN", channel(), nullptr, 0, [type](uint8_t* head) { head[kTypeAt] = type; });
}

int32_t CNetCmd::closeChannel() {
    {
        std::lock_guard lock(mutex_);
        openCount_ = 0;
    }
    return send("CLOS", channel(), nullptr, 0, noFields);
}

int32_t CNetCmd::requestKeyFrame() { return send("FR_I", channel(), nullptr, 0, noFields); }

int32_t CNetCmd::sendCommand(const char command[4], uint8_t commandByte, uint32_t argument, int32_t value,
                             const void* payload, uint32_t size) {
    if (!command) return -1;
    return send(command, channel(), payload, size, [=](uint8_t* head) {
        head[kTypeAt] = commandByte;
        putU32(head, kArgumentAt, argument);
        putU32(head, kResultAt, static_cast<uint32_t>(value));
    });
}

void CNetCmd::closeConnection() {
    NetObject* link;
    CamLinkHandle handle;
    {
        std::lock_guard lock(mutex_);
        link = link_;
        handle = handle_;
        handle_ = 0;
        openCount_ = 0;
    }
    if (link && handle) link->ops->Close(link, handle);
}

bool CNetCmd::isOpen() const {
    std::lock_guard lock(mutex_);
    return handle_ != 0;
}

std::shared_ptr<CNetCmd> CRelayNetCmd::clone() const {
    auto copy = std::make_shared<CRelayNetCmd>(*this);
    return copy;
}

void CRelayNetCmd::setRelayTarget(const std::string& target, uint32_t channel) {
    std::lock_guard lock(mutex_);
    target_ = target;
    channel_ = channel;
}

std::string CRelayNetCmd::relayTarget() const {
    std::lock_guard lock(mutex_);
    return target_;
}

bool CRelayNetCmd::sameRelayTarget(const std::string& target) const {
    std::lock_guard lock(mutex_);
    return strcasecmp(target.c_str(), target_.c_str()) == 0;
}

void CRelayNetCmd::fillHead(uint8_t* head) const {
    CNetCmd::fillHead(head);
    std::lock_guard lock(mutex_);
    if (!target_.empty()) putText(head, kTargetAt, target_, kTargetChars);
}

}  // namespace camclient
