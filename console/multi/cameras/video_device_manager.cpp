/*
 * Keeps two lists pushed by the current host, its local cameras and the devices found online,
 * behind one mutex, and builds the messages that go back. A push is decoded first and swapped in
 * when it is whole; readers get copies, or a pointer that lasts until the next update. Outgoing
 * calls first pass loggedInHost, which yields a host only when it is logged in and a send link
 * exists, and then sendWhole, which counts a partial send as failure.
 */
#include "console/multi/cameras/video_device_manager.h"

#include <algorithm>

#include "common/base/bytes.h"

namespace console {

TVideoDeviceManager::TVideoDeviceManager(Links links) : links_(std::move(links)) {}

void TVideoDeviceManager::Update_VideoDevices(std::optional<contents::VideoDeviceList> list) {
    contents::VideoDeviceList old;
    {
        std::lock_guard lock(CS_tm);
        // After the swap the kept list is empty, which is already the whole result for nullopt.
        old.swap(List_VideoDevice_Local_tm);
        if (list) List_VideoDevice_Local_tm = std::move(*list);
    }
    // The old records go outside the lock.
}

void TVideoDeviceManager::Update_OnlineVideoDevices(contents::OnlineDeviceList& list) {
    // An empty list returns before the lock, so the devices found earlier stay.
    if (list.empty()) return;
    contents::OnlineDeviceList old;
    {
        std::lock_guard lock(CS_tm);
        old.swap(List_OnlineVideoDevice_tm);
        List_OnlineVideoDevice_tm = std::move(list);
    }
    // A moved-from vector has no promised content, so it is cleared to give the caller an empty
    // list.
    list.clear();
}

bool TVideoDeviceManager::OnDeviceList(int32_t count, std::span<const uint8_t> body) {
    if (count == 0) {
        Update_VideoDevices(std::nullopt);
        return true;
    }
    // Testing count > 0 first also keeps a negative count from becoming a huge unsigned one in the
    // cast.
    auto list = count > 0 ? contents::DecodeDeviceData_VideoDevice_Local(uint32_t(count), body) : std::nullopt;
    if (!list) {
        // An editor opened on an emptied list would save that, and the host
        // would drop every camera.
        log_.warn("device list of %d devices in %zu bytes does not decode whole: kept the old one", count,
                  body.size());
        return false;
    }
    Update_VideoDevices(std::move(list));
    return true;
}

bool TVideoDeviceManager::OnOnlineList(int32_t count, std::span<const uint8_t> body) {
    auto list = count > 0 ? contents::DecodeOnlineDeviceData_FromCWP(uint32_t(count), body) : std::nullopt;
    if (!list) return false;
    Update_OnlineVideoDevices(*list);
    return true;
}

void TVideoDeviceManager::Clear() {
    // Declared before the lock, so they are destroyed after it is released and the records are
    // freed outside it.
    contents::VideoDeviceList local;
    contents::OnlineDeviceList online;
    std::lock_guard lock(CS_tm);
    local.swap(List_VideoDevice_Local_tm);
    online.swap(List_OnlineVideoDevice_tm);
}

contents::VideoDeviceList TVideoDeviceManager::CopyVideoDevices() const {
    std::lock_guard lock(CS_tm);
    contents::VideoDeviceList out;
    for (const auto& d : List_VideoDevice_Local_tm)
        if (auto copy = contents::CopyVideoDevice(d.get())) out.push_back(std::move(copy));
    return out;
}

std::vector<contents::RVideoDevice_Online> TVideoDeviceManager::GetVideoDevice_NewOnline() const {
    std::lock_guard lock(CS_tm);
    std::vector<contents::RVideoDevice_Online> out;
    // The function returns pointers into the two lists, so the records have to be copied while the
    // lock is still held.
    for (const auto* o : contents::GetVideoDevice_NewOnline(List_VideoDevice_Local_tm, List_OnlineVideoDevice_tm))
        out.push_back(*o);
    return out;
}

contents::RVideoDevice_Channel* TVideoDeviceManager::GetCameraInfo(uint64_t deviceId, uint16_t channel) {
    std::lock_guard lock(CS_tm);
    return contents::GetCameraInfo(List_VideoDevice_Local_tm, deviceId, channel);
}

std::optional<bool> TVideoDeviceManager::ChannelOnline(uint64_t deviceId, uint16_t channel) const {
    std::lock_guard lock(CS_tm);
    const auto* c = contents::GetCameraInfo(List_VideoDevice_Local_tm, deviceId, channel);
    // A channel without its back pointer counts as unknown, not as offline.
    if (!c || !c->VideoDevice_pr) return std::nullopt;
    return c->VideoDevice_pr->Head_r.Online_b8 != 0;
}

size_t TVideoDeviceManager::DeviceCount() const {
    std::lock_guard lock(CS_tm);
    return List_VideoDevice_Local_tm.size();
}

size_t TVideoDeviceManager::OnlineCount() const {
    std::lock_guard lock(CS_tm);
    return List_OnlineVideoDevice_tm.size();
}

void TVideoDeviceManager::RefreshOnlineState(const contents::DeviceStateList& states, const sockaddr_in& peer) {
    {
        std::lock_guard lock(CS_tm);
        for (const auto& state : states)
            for (auto& d : List_VideoDevice_Local_tm)
                if (d->Head_r.DeviceID_u64 == state.DeviceID_u64()) {
                    d->Head_r.Online_b8 = state.Online_b8();
                    d->PeerAddrIn_pr = peer;
                }
    }
    // Called after the lock's block has ended: the mutex is not recursive, and a handler that asks
    // this object for a state would otherwise deadlock. It is posted even when no device matched.
    if (links_.postDeviceStates) links_.postDeviceStates();
}

std::vector<uint8_t> TVideoDeviceManager::EncodeDeviceData_VideoDevice_Local(const contents::VideoDeviceList& list,
                                                                             bool Msg_b8i) const {
    const auto body = contents::EncodeDeviceBody(list, contents::clearPassword, nullptr);
    if (!Msg_b8i) return body;
    // The length in the head counts the head itself, so an empty list gives kMessageHeadSize + 0.
    RMessageHead_Head head = makeHead(kMainQuery, kSubVideoDeviceList, links_.sender, kComponentControlServer,
                                      uint32_t(kMessageHeadSize + body.size()));
    // The receiver's OnDeviceList takes this count to decode the body.
    head.Value_n32 = int32_t(list.size());
    common::ByteWriter w;
    head.writeTo(w);
    w.bytes(body);
    return w.take();
}

PZRPWInfo TVideoDeviceManager::loggedInHost() const {
    PZRPWInfo host = links_.currentHost ? links_.currentHost() : nullptr;
    // The send link is tested here, so sendWhole can call it without a test of its own.
    if (!host || !host->Logined_b8 || !links_.send) return nullptr;
    return host;
}

bool TVideoDeviceManager::sendWhole(const PZRPWInfo& host, std::span<const uint8_t> message) {
    return links_.send(host, message) == int64_t(message.size());
}

bool TVideoDeviceManager::GetVideoDeviceStateList_FromQDMX() {
    const PZRPWInfo host = loggedInHost();
    if (!host) return false;
    return sendWhole(host, makeHead(kMainQuery, kSubVideoDeviceStates, links_.sender, kComponentControlServer).bytes());
}

bool TVideoDeviceManager::GetOnlineVideoDeviceList_FromQDMX() {
    const PZRPWInfo host = loggedInHost();
    if (!host) return false;
    return sendWhole(host,
                     makeHead(kMainQuery, kSubOnlineVideoDevices, links_.sender, kComponentControlServer).bytes());
}

bool TVideoDeviceManager::Reload_ToQDMX() {
    const PZRPWInfo host = loggedInHost();
    if (!host) return false;
    // The server forwards a command only with a current login id.
    common::ByteWriter w;
    // The 8 added to the size is the 64-bit login ID written next; the two must change together.
    makeHead(kMainCommand, kSubReloadVideoDevices, links_.sender, kComponentControlServer, kMessageHeadSize + 8)
        .writeTo(w);
    w.u64(host->LoginID_u64);
    return sendWhole(host, w.data());
}

bool TVideoDeviceManager::SendVideoDevices(const contents::VideoDeviceList& list) {
    const PZRPWInfo host = loggedInHost();
    if (!host) return false;
    return sendWhole(host, EncodeDeviceData_VideoDevice_Local(list, true));
}

}  // namespace console
