/*
 * Keeps the host's list of cameras, with its copy on disk, and passes orders and reports between
 * the consoles, the panel and the camwatch process that finds and draws the cameras. A console's
 * new list is checked, saved, read back from the file and then announced to the others; camwatch's
 * reports go the other way, into memory first and then out to the listeners. Previews are kept by
 * handle apart from the list, so that they outlive its replacement. CS_tm guards the lists,
 * previews and camwatch's address; it has to be recursive, because Refresh stops previews and
 * StopPreview looks up channels while already holding it.
 */
#include "host/contents/video_device_manager.h"
#include <algorithm>
#include <chrono>
#include <cstring>

#include "common/base/arithmetic_function.h"
#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/base/utf16_bytes.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace contents {
namespace {

// 16 MiB, or 16777216 bytes: the most that is read from a device file.
constexpr size_t kMaxDeviceFileBytes = 16u << 20;

// Compares address, port and kind but not the device ID, so a camera keeps its online state even
// if a new list gives it another ID.
bool sameCamera(const RVideoDevice& a, const RVideoDevice& b) {
    return a.Head_r.IPValue_u32 == b.Head_r.IPValue_u32 && a.Head_r.Port_u16 == b.Head_r.Port_u16 &&
           a.Head_r.DeviceKind_e16 == b.Head_r.DeviceKind_e16;
}

// Puts a head before the body; the size in it covers both. The two values carry what the message
// needs, mostly a record count, and which of them holds the count differs from message to message.
std::vector<uint8_t> withHead(uint8_t mainType, uint16_t subType, uint16_t receiver, std::span<const uint8_t> body,
                              int16_t value16, int32_t value32) {
    RMessageHead_Head h = makeHead(mainType, subType, kComponentHost, receiver,
                                   static_cast<uint32_t>(kMessageHeadSize + body.size()));
    h.Value_n16 = value16;
    h.Value_n32 = value32;
    common::ByteWriter w;
    h.writeTo(w);
    w.bytes(body);
    return w.take();
}

// Travels through the encoder as an untyped pointer. The callback can return only a text, so a
// failure is noted here for Save_VideoDevice. The store is null when no password needs sealing.
struct SealContext {
    const platform::SecretStore* secrets;
    bool failed = false;
};

// The file never holds a password in clear: a sealed text in its place.
std::u16string sealedPassword(const RVideoDevice& d, const void* context) {
    // The cast only removes a const added by the callback's signature: the object in
    // Save_VideoDevice is not const, so writing to it is allowed.
    auto* c = static_cast<SealContext*>(const_cast<void*>(context));
    // No clear password: either there is none, or openPasswords could not open it and kept the
    // sealed text, which is then written back unchanged. This return also comes before the store
    // is used, which may be null in this case.
    if (d.Password_pc16.empty()) return d.SealedPassword_;
    const auto sealed = c->secrets->seal(common::utf16LeBytes(d.Password_pc16));
    if (!sealed) {
        c->failed = true;
        return {};
    }
    return platform::toUtf16(*sealed);
}

}  // namespace

// file_ is made from settings_, so settings_ has to be declared before it in the class.
TVideoDeviceManager::TVideoDeviceManager(Settings settings, Links links)
    : settings_(std::move(settings)),
      links_(std::move(links)),
      file_(settings_.systemDir / "VDL" / "VDL.ifm") {
    // Cameras are not vital to the host: an exception here is logged and the object is still
    // built. The list is loaded first, so a damaged file is already out of the way when camwatch
    // is given its path.
    try {
        Refresh();
        if (settings_.startCamwatch) startCamwatch();
    } catch (const std::exception& e) {
        log_.error("camera start-up failed: %s", e.what());
    }
}

TVideoDeviceManager::~TVideoDeviceManager() {
    // The process ID is positive only if this object started camwatch, so nothing else is ended.
    // It gets two seconds.
    if (camwatchPid_ > 0 && !platform::endProcess(camwatchPid_, std::chrono::milliseconds(2000)))
        log_.warn("camwatch (pid %d) did not end", camwatchPid_);
}

// Made on first use, so a host without stored passwords does not need the key file.
const platform::SecretStore& TVideoDeviceManager::secrets() {
    if (!secrets_) secrets_.emplace(settings_.keyFile);
    return *secrets_;
}

void TVideoDeviceManager::startCamwatch() {
    const auto program = settings_.hostDir / "Bin" / "KWX" / "camwatch";
    // Kept beyond the start: a login message too short to carry an ID is taken to come from the
    // camwatch with this one.
    camwatchId_ = TArithmeticFunction::CreateID();
    const std::string id = std::to_string(camwatchId_);
    // One single argument with fields closed by ';'. With ID 77 it reads "qvrcamwatch_77;77;0;",
    // then the path of the device file and a last ';'.
    const std::string commandLine = "qvrcamwatch_" + id + ";" + id + ";0;" + file_.string() + ";";
    // A missing program is a normal setup and not an error: the list can still be kept and edited.
    if (!platform::findProgram(program)) {
        log_.info("no camwatch at %s: cameras are not found or played", program.c_str());
        return;
    }
    const auto started = platform::spawnProcess(program, {commandLine}, program.parent_path());
    if (!started) {
        log_.error("camwatch %s not started: %s", program.c_str(), platform::errorText(started.error).c_str());
        return;
    }
    // Set only after a successful start, since the destructor ends whatever process is named here.
    camwatchPid_ = started.pid;
    log_.info("camwatch started (pid %d, id %s)", camwatchPid_, id.c_str());
}

// Takes a damaged file out of the way, so that the next load finds none instead of failing on it
// again. If it cannot be renamed it is deleted.
void TVideoDeviceManager::quarantine(const char* why) {
    ++stats_.Quarantined;
    if (const int e = platform::setFileAside(file_); e != 0) {
        log_.error("device file %s %s and could not be moved aside (%s): removed", file_.c_str(), why,
                   platform::errorText(e).c_str());
        platform::removeFile(file_);
        return;
    }
    log_.error("device file %s %s: moved to %s.bad, no cameras", file_.c_str(), why, file_.c_str());
}

// Gives no list for a missing, unreadable or damaged file alike. Only a damaged one is set aside;
// one that cannot be read stays where it is, as its contents have not been judged.
std::optional<VideoDeviceList> TVideoDeviceManager::Load_VideoDevice() {
    const auto read = platform::readFile(file_, kMaxDeviceFileBytes);
    if (read.status == platform::FileRead::Status::Missing) return std::nullopt;
    if (read.status != platform::FileRead::Status::Read) {
        log_.error("device file %s unreadable: %s", file_.c_str(), platform::errorText(read.error).c_str());
        return std::nullopt;
    }
    const auto& bytes = read.bytes;
    // A head alone is refused too: at least one byte of a record must follow.
    if (bytes.size() <= kRecordFileHeadSize) {
        quarantine("holds no device");
        return std::nullopt;
    }
    common::ByteReader r(bytes);
    // The declarators are evaluated from left to right, so the three numbers are read in the order
    // they have in the file.
    const uint32_t magic = r.u32(), count = r.u32(), total = r.u32();
    // The total must match the real length, which catches a file cut off or grown. A count of zero
    // is wrong as well, because an empty list is stored as no file at all.
    if (magic != kRecordFileMagic || count == 0 || total != bytes.size()) {
        quarantine("has a wrong head");
        return std::nullopt;
    }
    auto list = DecodeDeviceData_VideoDevice_Local(count, std::span(bytes).subspan(kRecordFileHeadSize));
    if (!list) {
        quarantine("does not hold the devices it announces");
        return std::nullopt;
    }
    openPasswords(*list);
    return list;
}

// Replaces each sealed password in the list by its clear text. One that is not sealed stays as it
// is, and one that cannot be opened is set aside without giving up the rest of the list.
void TVideoDeviceManager::openPasswords(VideoDeviceList& list) {
    for (auto& d : list) {
        const std::string text = platform::toUtf8(d->Password_pc16);
        if (!platform::SecretStore::isSealed(text)) continue;  // an earlier clear one: sealed at the next save
        const auto plain = secrets().open(text);
        const auto password = plain ? common::utf16FromLeBytes(*plain) : std::nullopt;
        // Also reached when the seal opens but the bytes inside are no whole UTF-16 text.
        if (!password) {
            log_.warn("password of device %llu cannot be opened with this user's key: kept sealed",
                      static_cast<unsigned long long>(d->Head_r.DeviceID_u64));
            // The sealed text moves to its own field and the password becomes empty, so it is
            // never used as a password, and sealedPassword can write it back at the next save.
            d->SealedPassword_ = d->Password_pc16;
            d->Password_pc16.clear();
            continue;
        }
        d->Password_pc16 = *password;
    }
}

// Loads the file and puts it in place of the list in memory, all under one lock, so others see
// either the old list or the new. Without a usable file the list becomes empty.
void TVideoDeviceManager::Refresh() {
    std::lock_guard lock(CS_tm);
    VideoDeviceList fresh;
    if (auto loaded = Load_VideoDevice()) fresh = std::move(*loaded);
    // Online state and camwatch's address are known from reports, so they are carried over from
    // the old entries. Without them each camera would refuse previews until the next state report.
    for (const auto& old : local_) {
        const auto it = std::find_if(fresh.begin(), fresh.end(), [&](const auto& d) { return sameCamera(*old, *d); });
        if (it == fresh.end()) continue;
        (*it)->Head_r.Online_b8 = old->Head_r.Online_b8;
        (*it)->PeerAddrIn_pr = old->PeerAddrIn_pr;
    }
    // A channel that still exists keeps playing; one that is gone is stopped
    // now, as nobody else will: its viewer's stop finds no such channel.
    std::vector<uint32_t> gone;
    // The new list has new channel objects, so each running preview is tied again to its channel
    // by device ID and channel number. A channel that already has a handle does not take another.
    for (const auto& [handle, e] : previews_) {
        bool kept = false;
        for (auto& d : fresh)
            for (auto& c : d->Channels_pr)
                if (d->Head_r.DeviceID_u64 == e.deviceId && c->Head_r.Channel_u16 == e.channel && !c->PlayHandle_u32) {
                    c->PlayHandle_u32 = handle;
                    kept = true;
                }
        if (!kept) gone.push_back(handle);
    }
    // The new list must be in place before previews are stopped, because StopPreview looks for the
    // channel in local_. Channel pointers given out earlier may no longer be valid from here on.
    local_ = std::move(fresh);
    // Stopped in a loop of its own, since StopPreview erases from previews_ and would upset the
    // loop above. The log line comes first, as the entry is gone afterwards.
    for (const uint32_t handle : gone) {
        log_.info("camera %llu channel %u is no longer in the list: its preview is stopped",
                  static_cast<unsigned long long>(previews_.at(handle).deviceId), previews_.at(handle).channel);
        StopPreview(handle);
    }
}

bool TVideoDeviceManager::Save_VideoDevice(const VideoDeviceList& list) {
    // An empty list means no file, to match Load_VideoDevice, which refuses a file with no
    // devices.
    if (list.empty()) {
        const int e = platform::removeFile(file_);
        if (e != 0) log_.error("device file %s not removed: %s", file_.c_str(), platform::errorText(e).c_str());
        return e == 0;
    }
    if (const int e = platform::makeFolders(file_.parent_path(), platform::FileAccess::OwnerOnly); e != 0) {
        log_.error("device folder %s not made: %s", file_.parent_path().c_str(), platform::errorText(e).c_str());
        return false;
    }
    // The key is touched only if some password is held in clear; sealed texts kept from loading
    // need no key.
    const bool anySecret =
        std::any_of(list.begin(), list.end(), [](const auto& d) { return !d->Password_pc16.empty(); });
    SealContext seal{anySecret ? &secrets() : nullptr};
    const auto body = EncodeDeviceBody(list, sealedPassword, &seal);
    // Checked before anything is written, so the old file survives a failed sealing instead of
    // losing a password.
    if (seal.failed) {
        log_.error("device file %s not written: a password could not be sealed", file_.c_str());
        return false;
    }
    RecordFileWriter writer;
    writer.records().bytes(body);
    // The records were encoded in one piece, so the writer must be told their number for the count
    // in the head.
    for (size_t i = 0; i < list.size(); ++i) writer.countRecord();
    const auto bytes = writer.finish();
    if (const int e = platform::replaceFile(file_, bytes, platform::FileAccess::OwnerOnly); e != 0) {
        log_.error("device file %s not written: %s", file_.c_str(), platform::errorText(e).c_str());
        return false;
    }
    return true;
}

// Writes the list in memory out again; passwords that were still clear in the file are sealed by
// this.
bool TVideoDeviceManager::Resave() {
    std::lock_guard lock(CS_tm);
    return Save_VideoDevice(local_);
}

// Without a link nothing is sent and nobody is told. Repeating makes up for lost datagrams, so the
// receiver must bear getting the same message twice.
void TVideoDeviceManager::send(const sockaddr_in& to, const std::vector<uint8_t>& message, int times) {
    if (!links_.sendTo) return;
    for (int i = 0; i < times; ++i) links_.sendTo(to, message);
}

void TVideoDeviceManager::Reload_ToCWP() {
    const RAddrIn_CWP cwp = AddrIn_CWP_rp();
    // An ID of zero means that no camwatch has logged in, so there is no address to send to.
    if (cwp.CWP_ID_u64 == 0) return;
    send(cwp.PeerAddrIn_r, withHead(kMainCommand, kSubReloadDevices, kComponentVideoDevice, {}, 0, 0), 1);
}

void TVideoDeviceManager::Reload_ToQFW() {
    if (links_.sendToQFW)
        links_.sendToQFW(withHead(kMainCommand, kSubReloadDevices, kComponentSubController, {}, 0, 0));
}

std::vector<uint8_t> TVideoDeviceManager::EncodeVideoDeviceList() const {
    std::lock_guard lock(CS_tm);
    // Here the passwords go through clearPassword, unlike in the file. The lock covers only the
    // encoding; Do_VideoDeviceList_ToBXOG sends after it is released.
    const auto body = EncodeDeviceBody(local_, clearPassword, nullptr);
    return withHead(kMainQuery, kSubDeviceList, kComponentControlServer, body, 0, static_cast<int32_t>(local_.size()));
}

void TVideoDeviceManager::Do_VideoDeviceList_ToBXOG() {
    if (links_.sendToBXOG) links_.sendToBXOG(EncodeVideoDeviceList());
}

std::vector<uint8_t> TVideoDeviceManager::EncodeOnlineDeviceData_ToQFW(uint16_t receiver) const {
    std::lock_guard lock(CS_tm);
    // An empty result tells the callers to send nothing at all.
    if (online_.empty()) return {};
    return withHead(kMainQuery, kSubOnlineDevices, receiver, EncodeOnlineBody(online_), 0,
                    static_cast<int32_t>(online_.size()));
}

void TVideoDeviceManager::Do_OnlineDeviceInfo_ToBXOG() {
    // A missing login check counts as logged in; only one that answers no holds the message back.
    if (!links_.sendToBXOG || (links_.controlServerLoggedIn && !links_.controlServerLoggedIn())) return;
    const auto message = EncodeOnlineDeviceData_ToQFW(kComponentControlServer);
    if (!message.empty()) links_.sendToBXOG(message);
}

// Each camera takes 16 bytes: the ID in 8, the state in 1 and 7 zeros, so the next ID again starts
// at a multiple of 8. Three cameras make a body of 48 bytes. The count is in the 16-bit value
// here, not in the 32-bit one used for the lists.
std::vector<uint8_t> TVideoDeviceManager::EncodeOnlineStateData_ToQFW() const {
    std::lock_guard lock(CS_tm);
    if (local_.empty()) return {};
    common::ByteWriter w;
    for (const auto& d : local_) {
        w.u64(d->Head_r.DeviceID_u64);
        w.u8(d->Head_r.Online_b8);
        w.zeros(7);
    }
    return withHead(kMainQuery, kSubDeviceStates, kComponentSubController, w.data(),
                    static_cast<int16_t>(local_.size()), 0);
}

// Cameras the report does not name keep their state. The panel is told after the lock is released,
// and not at all if either list is empty.
void TVideoDeviceManager::RefreshOnlineState(const DeviceStateList& states, const sockaddr_in& peer) {
    {
        std::lock_guard lock(CS_tm);
        if (local_.empty() || states.empty()) return;
        for (auto& d : local_) {
            const auto it = std::find_if(states.begin(), states.end(), [&](const RDeviceState& s) {
                return s.DeviceID_u64() == d->Head_r.DeviceID_u64;
            });
            if (it == states.end()) continue;
            d->Head_r.Online_b8 = it->Online_b8();
            // StartPreview later sends its order to this address, so a camera never named in a
            // report cannot be previewed.
            d->PeerAddrIn_pr = peer;
        }
    }
    if (links_.postToPanel) links_.postToPanel(kMsgDeviceStates, 0, 0);
}

void TVideoDeviceManager::Update_OnlineVideoDevices(OnlineDeviceList& list) {
    std::lock_guard lock(CS_tm);
    // An empty report does not wipe the last known cameras.
    if (list.empty()) return;
    online_ = std::move(list);
    // A moved-from list has no certain contents, so the caller's is emptied explicitly.
    list.clear();
}

// The pointers outlive the lock: use them before the next online report replaces the list. The
// qualified name calls the free function, not this method again.
std::vector<const RVideoDevice_Online*> TVideoDeviceManager::GetVideoDevice_NewOnline() const {
    std::lock_guard lock(CS_tm);
    return contents::GetVideoDevice_NewOnline(local_, online_);
}

// The pointer stays good only until the next Refresh swaps the list; StartPreview therefore checks
// it again.
RVideoDevice_Channel* TVideoDeviceManager::GetCameraInfo(uint64_t deviceId, uint16_t channel) {
    std::lock_guard lock(CS_tm);
    return contents::GetCameraInfo(local_, deviceId, channel);
}

// The caller must hold CS_tm. Only addresses are compared and the pointer is never followed, so
// even one from a replaced list may be passed.
bool TVideoDeviceManager::ownsChannel(const RVideoDevice_Channel* channel) const {
    for (const auto& d : local_)
        for (const auto& c : d->Channels_pr)
            if (c.get() == channel) return true;
    return false;
}

// Returns a handle for StopPreview, or 0 if refused: no window, a channel not in the list, no
// address for the camera yet, or a channel already playing. The order of the checks matters, as
// ownsChannel must pass before the channel is read. A handle means that the order was sent, not
// that a picture has appeared.
uint32_t TVideoDeviceManager::StartPreview(RVideoDevice_Channel* channel, uint32_t window, uint32_t context) {
    std::lock_guard lock(CS_tm);
    if (!channel || window == 0 || !ownsChannel(channel) || !channel->VideoDevice_pr ||
        !channel->VideoDevice_pr->PeerAddrIn_pr || channel->PlayHandle_u32 != 0) {
        ++stats_.PreviewsRefused;
        return 0;
    }
    const RVideoDevice& device = *channel->VideoDevice_pr;
    // After the largest number the counter wraps to 0, which means "no preview" and is skipped, as
    // is any handle still in use.
    do ++lastHandle_;
    while (lastHandle_ == 0 || previews_.count(lastHandle_));
    // Holds copies and no pointers, so the preview can still be stopped once its camera has left
    // the list.
    const PreviewEntry e{device.Head_r.DeviceID_u64, channel->Head_r.Channel_u16, device.Head_r.DeviceKind_e16,
                         window, context, *device.PeerAddrIn_pr};
    common::ByteWriter body;
    body.u64(channel->Head_r.DeviceID_u64);
    body.u16(e.channel);
    body.u16(e.deviceKind);
    body.u32(window);
    send(e.peer, withHead(kMainCommand, kSubStartPreview, kComponentVideoDevice, body.data(), 0, 0), 1);
    previews_.emplace(lastHandle_, e);
    channel->PlayHandle_u32 = lastHandle_;
    return lastHandle_;
}

// An unknown handle is only counted, so stopping twice, or after Refresh has already stopped the
// preview, does no harm.
void TVideoDeviceManager::StopPreview(uint32_t handle) {
    std::lock_guard lock(CS_tm);
    const auto it = previews_.find(handle);
    if (it == previews_.end()) {
        ++stats_.StopsIgnored;
        return;
    }
    // Copied because erasing the entry ends the life of what the iterator points to.
    const PreviewEntry e = it->second;
    previews_.erase(it);
    // The channel may be gone or may carry another preview by now; only its own handle is cleared.
    if (auto* c = GetCameraInfo(e.deviceId, e.channel); c && c->PlayHandle_u32 == handle) c->PlayHandle_u32 = 0;
    common::ByteWriter body;
    body.u64(e.deviceId);
    body.u16(e.channel);
    body.u16(e.deviceKind);
    body.u32(e.window);
    // Sent twice: a lost stop leaves a camera drawing into a viewer that shows something else.
    send(e.peer, withHead(kMainCommand, kSubStopPreview, kComponentVideoDevice, body.data(), 0, 0), 2);
}

RAddrIn_CWP TVideoDeviceManager::AddrIn_CWP_rp() const {
    std::lock_guard lock(CS_tm);
    return AddrIn_CWP_rm;
}

void TVideoDeviceManager::SetAddrIn_CWP_rp(const RAddrIn_CWP& addr) {
    std::lock_guard lock(CS_tm);
    AddrIn_CWP_rm = addr;
}

void TVideoDeviceManager::OnCamwatchLogin(std::span<const uint8_t> message, const sockaddr_in& peer) {
    RAddrIn_CWP addr;
    addr.PeerAddrIn_r = peer;
    // The ID is taken from the message only if all 8 bytes are there behind the head.
    if (message.size() >= kMessageHeadSize + 8) {
        common::ByteReader r(message.subspan(kMessageHeadSize));
        addr.CWP_ID_u64 = r.u64();
    } else {
        addr.CWP_ID_u64 = camwatchId_;
    }
    SetAddrIn_CWP_rp(addr);
    log_.info("camwatch %llu logged in from port %u", static_cast<unsigned long long>(addr.CWP_ID_u64),
              ntohs(peer.sin_port));
}

// Takes the report only as a whole: a count of zero or less, or records that do not decode, leave
// the known cameras untouched. Otherwise the list is stored and then sent on, encoded afresh from
// what was stored.
void TVideoDeviceManager::OnOnlineReport(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head) return;
    auto list = head->Value_n32 > 0 ? DecodeOnlineDeviceData_FromCWP(static_cast<uint32_t>(head->Value_n32),
                                                                     message.subspan(kMessageHeadSize))
                                    : std::nullopt;
    if (!list) {
        ++stats_.BadReports;
        log_.warnEvery(std::chrono::seconds(30), "camwatch's online list (%d devices, %zu bytes) not whole, dropped",
                       head->Value_n32, message.size());
        return;
    }
    Update_OnlineVideoDevices(*list);
    if (const auto m = EncodeOnlineDeviceData_ToQFW(); !m.empty() && links_.sendToQFW) links_.sendToQFW(m);
    Do_OnlineDeviceInfo_ToBXOG();
}

void TVideoDeviceManager::OnStateReport(std::span<const uint8_t> message, const sockaddr_in& peer) {
    const auto head = RMessageHead_Head::read(message);
    if (!head) return;
    const auto states = DecodeLocalDeviceStateData_FromCWP(head->Value_n32, message.subspan(kMessageHeadSize));
    if (!states) {
        ++stats_.BadReports;
        log_.warnEvery(std::chrono::seconds(30), "camwatch's states (%d records, %zu bytes) not whole, dropped",
                       head->Value_n32, message.size());
        return;
    }
    RefreshOnlineState(*states, peer);
    // The whole table of states goes out, not only what has changed.
    if (const auto m = EncodeOnlineStateData_ToQFW(); !m.empty() && links_.sendToQFW) links_.sendToQFW(m);
}

// Either the whole new list takes effect or the old one stays. Saving comes first, and a failure
// there leaves memory as it was and tells nobody. Refresh then reads the file back, so memory
// holds what was really stored, and only after that are the others told.
bool TVideoDeviceManager::ReplaceFromConsole(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head) return false;
    const auto body = message.subspan(kMessageHeadSize);
    std::optional<VideoDeviceList> list;
    // A count of zero with no body is a proper order to remove all cameras. Zero with a body, or a
    // negative count, leaves the list unset and is refused below.
    if (head->Value_n32 == 0 && body.empty()) list.emplace();
    else if (head->Value_n32 > 0) list = DecodeDeviceData_VideoDevice_Local(static_cast<uint32_t>(head->Value_n32), body);
    if (!list) {
        ++stats_.BadLists;
        log_.warnEvery(std::chrono::seconds(10), "a console's camera list (%d devices, %zu bytes) not whole, dropped",
                       head->Value_n32, message.size());
        return false;
    }
    if (!Save_VideoDevice(*list)) return false;
    Refresh();
    Reload_ToCWP();
    Reload_ToQFW();
    Do_VideoDeviceList_ToBXOG();
    // The last argument is 1 for a new list, while a mere change of states posts 0.
    if (links_.postToPanel) links_.postToPanel(kMsgDeviceStates, 0, 1);
    return true;
}

// The consoles are told the list as it now is: a device file that failed its
// checks leaves none, and a console must not keep offering those cameras.
void TVideoDeviceManager::ReloadFromConsole() {
    Refresh();
    Reload_ToCWP();
    Reload_ToQFW();
    Do_VideoDeviceList_ToBXOG();
}

}  // namespace contents
