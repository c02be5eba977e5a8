#include "libs/camera/client/sdk_client.h"

#include <cstring>

#include "libs/camera/client/net_head.h"
#include "libs/camera/include/camstream.h"
#include "libs/camera/util/logger.h"
#include "libs/camera/util/timestamp.h"
#include "libs/camera/util/xml_reader.h"

namespace camclient {

namespace {

constexpr uint32_t kCodecH264 = 27;  // FFmpeg's ids
constexpr uint32_t kCodecHevc = 173;

uint64_t channelKey(CamLinkHandle login, uint32_t channel) { return uint64_t{login} << 32 | channel; }

bool is(const char command[4], const char* name) { return std::memcmp(command, name, 4) == 0; }

// The data type of a unit, or -1 for a kind the callback does not get.
int dataType(const CamUnitHead& head) {
    if (camstream::tagIs(head, "HEAD")) return KQNET_DATA_HEAD;
    if (camstream::tagIs(head, "A_FR")) return KQNET_DATA_AUDIO;
    if (camstream::tagIs(head, "I_FR")) return KQNET_DATA_KEY;
    if (camstream::tagIs(head, "P_FR") || camstream::tagIs(head, "B_FR")) return KQNET_DATA_VIDEO;
    return -1;
}

uint32_t decoderCard(uint32_t codec) {
    if (codec == kCodecH264) return CAM_FOURCC('H', '2', '6', '4');
    if (codec == kCodecHevc) return CAM_FOURCC('H', 'E', 'V', 'C');
    return CAM_FOURCC('N', 'O', 'N', 'E');
}

}  // namespace

CNetChannel::CNetChannel(std::shared_ptr<CNetCmd> command) : cmd(std::move(command)) { CreateVideoOut(&videoOut); }

CNetChannel::~CNetChannel() {
    releaseDecoder();
    DestroyVideoOut(&videoOut);
}

void CNetChannel::start() {
    if (!CAM_CHECK(videoOut != nullptr)) return;
    if (playing) stop();
    cmd->openChannel();
    playing = true;
    bytes = 0;
    startTick = camsdk::tickCountMs();
}

void CNetChannel::stop() {
    if (playing) {
        cmd->closeChannel();
        releaseDecoder();
    }
    playing = false;
    dataCallback = nullptr;
    dataUser = nullptr;
}

void CNetChannel::releaseDecoder() {
    DecodeVideo* d = decoder.exchange(nullptr);
    if (d && factory) factory->ops->DestroyDecodeVideo(factory, &d);
    factory = nullptr;
}

Dispatcher::~Dispatcher() { stop(); }

void Dispatcher::post(uint32_t code, CamLinkHandle handle) {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(code, handle);
    wake_.notify_one();
}

void Dispatcher::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
    }
    join();
}

void Dispatcher::run() {
    for (;;) {
        std::pair<uint32_t, CamLinkHandle> next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            next = queue_.front();
            queue_.pop_front();
        }
        client_.handle(next.first, next.second);
    }
}

CSdkClient::CSdkClient(DecoderSource decoders) : decoders_(decoders), message_(kMessageBytes), dispatcher_(*this) {}

CSdkClient::~CSdkClient() {
    // First: its handling uses the transport.
    dispatcher_.stop();
    {
        camsdk::WriteGuard guard(lock_);
        for (auto& [id, channel] : plays_) channel->stop();
        plays_.clear();
        channels_.clear();
        logins_.clear();
    }
    // The transport's worker takes the read lock for stream data: stopped
    // only once the lock is free.
    if (link_) {
        link_->ops->Stop(link_);
        DestroyNetObject(&link_);
    }
}

bool CSdkClient::start() {
    CreateNetObject(&link_);
    if (!link_) return false;
    link_->ops->SetNotify(link_, &CSdkClient::onNotify, this);
    link_->ops->SetDataCallback(link_, "DATA", &CSdkClient::onData, this);
    return dispatcher_.start() && link_->ops->Start(link_) == 1;
}

void CSdkClient::onNotify(void* user, uint32_t code, CamLinkHandle handle) {
    static_cast<CSdkClient*>(user)->dispatcher_.post(code, handle);
}

void CSdkClient::onData(void* user, CamLinkHandle handle, const char*, uint32_t channel, const uint8_t* data,
                        uint32_t size) {
    static_cast<CSdkClient*>(user)->stream(handle, channel, data, size);
}

void CSdkClient::setMessageCallback(KQNET_MsgCallBack callback, void* user) {
    std::lock_guard lock(callbackMutex_);
    callback_ = callback;
    callbackUser_ = user;
}

void CSdkClient::event(int32_t code, uint32_t loginId, int32_t value) {
    KQNET_MsgCallBack callback;
    void* user;
    {
        std::lock_guard lock(callbackMutex_);
        callback = callback_;
        user = callbackUser_;
    }
    if (callback) callback(code, loginId, value, 0, user);
}

uint32_t CSdkClient::login(const char* address, uint16_t port, const char* user, const char* password) {
    // Should the connection come up before the login is entered, the login
    // message below goes through instead of the one the dispatcher sends.
    const CamLinkHandle handle = link_->ops->Connect(link_, address, port);
    if (handle == 0) return 0;
    std::shared_ptr<CNetCmd> cmd;
    {
        camsdk::WriteGuard guard(lock_);
        auto& entry = logins_[handle];
        if (!entry) {
            entry = std::make_shared<CRelayNetCmd>(link_, handle);
            entry->setAddress(address, port);
            entry->bind(link_, handle);
        }
        cmd = entry;
    }
    cmd->setCredentials(user ? user : "", password ? password : "");
    cmd->sendLogin();
    return handle;
}

void CSdkClient::logout(uint32_t loginId) {
    camsdk::WriteGuard guard(lock_);
    auto it = logins_.find(loginId);
    if (it != logins_.end()) {
        it->second->sendLogout();
        it->second->closeConnection();
        logins_.erase(it);
    }
    for (auto c = channels_.begin(); c != channels_.end();) {
        if (c->first >> 32 != loginId) {
            ++c;
            continue;
        }
        if (c->second->playId) {
            plays_.erase(c->second->playId);
            playIds_.freeByKey(c->second->playId);
            c->second->playId = 0;
        }
        c->second->stop();
        c = channels_.erase(c);
    }
}

uint32_t CSdkClient::realPlay(uint32_t loginId, int32_t channel, int32_t streamType, CamWindow window,
                              KQNET_DataCallBack callback, void* user) {
    camsdk::WriteGuard guard(lock_);
    auto it = channels_.find(channelKey(loginId, static_cast<uint32_t>(channel)));
    if (it == channels_.end()) return 0;
    auto& c = it->second;
    if (!c->playId) {
        c->playId = playIds_.alloc(c.get());
        if (!c->playId) return 0;
        plays_[c->playId] = c;
    }
    c->stop();
    c->cmd->setStreamType(streamType);
    c->dataCallback = callback;
    c->dataUser = user;
    c->videoOut->ops->SetWnd(c->videoOut, window);
    c->start();
    return c->playId;
}

void CSdkClient::stopRealPlay(uint32_t playId) {
    if (playId == 0 || playId > 0xFFFF) return;
    camsdk::WriteGuard guard(lock_);
    auto it = plays_.find(static_cast<uint16_t>(playId));
    if (it == plays_.end()) return;
    it->second->stop();
    it->second->playId = 0;
    playIds_.freeByKey(it->first);
    plays_.erase(it);
}

std::shared_ptr<CNetChannel> CSdkClient::playing(uint32_t playId) {
    if (playId == 0 || playId > 0xFFFF) return nullptr;
    auto it = plays_.find(static_cast<uint16_t>(playId));
    return it == plays_.end() ? nullptr : it->second;
}

bool CSdkClient::volume(uint32_t playId, int32_t volume) {
    camsdk::ReadGuard guard(lock_);
    auto c = playing(playId);
    DecodeVideo* d = c ? c->decoder.load() : nullptr;
    if (!d || !d->ops->SetVolume) return false;
    return d->ops->SetVolume(d, volume ? 100 : 0) == 0;
}

bool CSdkClient::captureImage(uint32_t playId, const char* path) {
    camsdk::ReadGuard guard(lock_);
    auto c = playing(playId);
    DecodeVideo* d = c ? c->decoder.load() : nullptr;
    if (!d || !path || !d->ops->CaptureImage) return false;
    return d->ops->CaptureImage(d, path) == 0;
}

void CSdkClient::stream(CamLinkHandle handle, uint32_t channel, const uint8_t* data, uint32_t size) {
    camsdk::ReadGuard guard(lock_);
    std::shared_ptr<CNetChannel> c;
    for (auto& [id, candidate] : plays_)
        if (candidate->cmd->sameHandleAndChannel(handle, channel)) {
            c = candidate;
            break;
        }
    if (!c) return;
    c->bytes += size;
    if (!c->playing || c->videoOut->ops->GetWnd(c->videoOut) == 0) return;
    const auto head = camstream::parseUnit(data, size);
    if (!head) {
        CAM_ERR("stream unit of %u bytes on channel [%u] is malformed", size, channel);
        return;
    }
    if (DecodeVideo* d = c->decoder.load()) {
        d->ops->InputData(d, data, head->unitLength, nullptr, 0);
    } else if (camstream::tagIs(*head, "HEAD")) {
        const uint32_t card = decoderCard(head->codec);
        VideoFactory* factory = decoders_(&card, 0);
        DecodeVideo* made = factory ? factory->ops->CreateDecodeVideo(factory, -1) : nullptr;
        if (made) {
            made->ops->SetVideoOut(made, c->videoOut);
            made->ops->OpenStream(made, "REAL", data, head->unitLength);
            c->factory = factory;
            c->decoder = made;
        } else {
            CAM_ERR("no decoder for codec %u on channel [%u]", head->codec, channel);
        }
    }
    const int type = dataType(*head);
    if (!c->dataCallback || type < 0) return;
    if (type == KQNET_DATA_HEAD)
        c->dataCallback(c->playId, type, data, head->unitLength, c->dataUser);
    else
        c->dataCallback(c->playId, type, data + CAM_UNIT_HEAD_BYTES, head->unitLength - CAM_UNIT_HEAD_BYTES,
                        c->dataUser);
}

std::shared_ptr<CNetCmd> CSdkClient::loginOf(CamLinkHandle handle) {
    camsdk::ReadGuard guard(lock_);
    auto it = logins_.find(handle);
    return it == logins_.end() ? nullptr : it->second;
}

void CSdkClient::reopenPlaying(CamLinkHandle handle) {
    camsdk::ReadGuard guard(lock_);
    for (auto& [id, c] : plays_)
        if (c->playing && c->cmd->sameHandle(handle)) c->cmd->reopenChannel();
}

void CSdkClient::handle(uint32_t code, CamLinkHandle handle) {
    char address[16] = {};
    uint16_t port = 0;
    const bool known = link_->ops->PeerAddress(link_, handle, address, &port) == 1;
    if (code == CAMLINK_UP) {
        CAM_INFO("[%s:%d]网络连接成功", address, port);
        event(KQNET_EVENT_CONNECTION, handle, 1);
        if (auto login = loginOf(handle))
            login->sendLogin();
        else
            reopenPlaying(handle);
    } else if (code == CAMLINK_BROKEN) {
        if (known)
            CAM_INFO("[%s:%d]网络连接断开", address, port);
        else
            CAM_INFO("网络连接断开");
        event(KQNET_EVENT_CONNECTION, handle, 0);
    } else if (code == CAMLINK_MESSAGE) {
        for (;;) {
            CamLinkHandle from = 0;
            char command[4];
            uint32_t channel = 0;
            uint32_t size = 0;
            const int32_t r =
                link_->ops->ReadMessage(link_, &from, command, &channel, message_.data(), kMessageBytes, &size);
            if (r == 0) break;
            if (r == 1) dispatch(from, command, channel, size);
        }
    }
}

void CSdkClient::dispatch(CamLinkHandle handle, const char command[4], uint32_t channel, uint32_t size) {
    const uint8_t* head = message_.data();
    const bool whole = size >= kHeadBytes;
    if (is(command, "LOGI") && whole) {
        int32_t result = static_cast<int32_t>(getU32(head, kResultAt));
        if (getU32(head, kStampAt) != stampAnswer(clientStamp())) result = -1;
        CAM_INFO(result == 0 ? "客户端登录成功" : "客户端登录失败");
        event(KQNET_EVENT_LOGIN, handle, result == 0 ? 1 : 0);
        if (result != 0) return;
        readDeviceList(handle, head + kHeadBytes, size - static_cast<uint32_t>(kHeadBytes));
        reopenPlaying(handle);
    } else if (is(command, "OPEN") && whole) {
        const bool opened = getU32(head, kResultAt) == 0;
        const std::string target = getText(head, kTargetAt, kTargetChars);
        if (opened)
            CAM_INFO("客户端打开DVR[%s]通道[%d]成功", target.c_str(), static_cast<int>(channel));
        else
            CAM_INFO("客户端打开DVR[%s]通道[%d]失败", target.c_str(), static_cast<int>(channel));
        event(KQNET_EVENT_OPEN, handle, opened ? 1 : 0);
    } else if (is(command, "DLST") && whole) {
        readDeviceList(handle, head + kHeadBytes, size - static_cast<uint32_t>(kHeadBytes));
    } else if (is(command, "DVLG") || is(command, "DRCF") || is(command, "DVDS")) {
        if (auto login = loginOf(handle)) login->requestDeviceList();
    } else if (is(command, "CDSC")) {
        if (auto login = loginOf(handle)) login->closeConnection();
    }
}

void CSdkClient::readDeviceList(CamLinkHandle handle, const uint8_t* text, uint32_t size) {
    auto login = loginOf(handle);
    if (!login || size == 0) return;
    const char* chars = reinterpret_cast<const char*>(text);
    camsdk::XmlReader xml;
    if (!xml.loadText(std::string_view(chars, strnlen(chars, size))) || !xml.moveToRoot() || xml.name() != "DvrList") {
        CAM_INFO("解析登录的xml失败");
        return;
    }
    camsdk::WriteGuard guard(lock_);
    for (const auto& dvr : xml.children("Dvr")) {
        const std::string id = camsdk::XmlReader::attributeOf(dvr, "DeviceID").value_or("");
        const std::string streamAddress = camsdk::XmlReader::attributeOf(dvr, "StreamAddr").value_or("");
        const unsigned long streamPort = std::strtoul(camsdk::XmlReader::attributeOf(dvr, "StreamPort").value_or("0").c_str(), nullptr, 10);
        for (const auto& ch : dvr.children("Channel")) {
            const auto indexText = camsdk::XmlReader::attributeOf(ch, "Index");
            char* end = nullptr;
            const unsigned long index = indexText ? std::strtoul(indexText->c_str(), &end, 10) : 0;
            if (!indexText || indexText->empty() || *end || index > 0xFFFFFFFFul || streamPort > 0xFFFF) {
                CAM_ERR("device [%s]: a channel without a valid index or stream port is skipped", id.c_str());
                continue;
            }
            auto& c = channels_[channelKey(handle, static_cast<uint32_t>(index))];
            if (!c) c = std::make_shared<CNetChannel>(login->clone());
            c->cmd->setRelayTarget(id, static_cast<uint32_t>(index));
            if (!streamAddress.empty()) c->cmd->setAddress(streamAddress, static_cast<uint16_t>(streamPort));
        }
    }
}

}  // namespace camclient
