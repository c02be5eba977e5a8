#include "console/multi/zrpw_manager.h"

#include <algorithm>
#include <cstring>

#include "common/base/message.h"
#include "common/base/utf16_bytes.h"
#include "common/base/window_messages.h"
#include "common/net/multicast_socket.h"
#include "common/net/tcp_client.h"
#include "console/multi/host_fetch.h"
#include "console/multi/host_list_file.h"
#include "platform/files.h"
#include "platform/text.h"

namespace console {
namespace {

constexpr size_t kMaxHostListBytes = 16u << 20;
constexpr uint16_t kDiscoveryMarkAt14 = 9000;
constexpr uint8_t kDiscoveryMarkAt13 = 13;
constexpr int32_t kDiscoveryBufferBytes = 65536;

uint64_t answerHostId(const DiscoveryAnswer& a) {
    uint64_t id = 0;
    for (int i = 7; i >= 0; --i) id = id << 8 | a[16 + i];
    return id;
}

bool isDiscoveryAnswer(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size != kDiscoveryAnswerSize) return false;
    common::ByteReader r(data, size);
    const uint32_t magic = r.u32();
    r.skip(9);
    const uint8_t mark13 = r.u8();
    const uint16_t mark14 = r.u16();
    return magic == kRecordFileMagic && mark13 == kDiscoveryMarkAt13 && mark14 == kDiscoveryMarkAt14;
}

}  // namespace

TZRPWManager::TZRPWManager(Settings settings)
    : settings_(std::move(settings)), mainForm_(settings_.mainForm), file_(settings_.programDir / "System" / "XKLM" / "xklm.ifm") {
    if (settings_.discovery) openDiscovery();
    Refresh();
    if (settings_.tick.count() > 0) {
        UpdateTimer_tm = std::make_unique<QTimer>();
        UpdateTimer_tm->setInterval(settings_.tick);
        QObject::connect(UpdateTimer_tm.get(), &QTimer::timeout, [this] { OnUpdateTimer(); });
        UpdateTimer_tm->start();
    }
}

TZRPWManager::~TZRPWManager() {
    UpdateTimer_tm.reset();
    // No answer is in flight once Close returns.
    if (MulticastSocket_UDP_tm) MulticastSocket_UDP_tm->Close();
}

// ---- discovery

void TZRPWManager::openDiscovery() {
    MulticastSocket_UDP_tm = std::make_unique<TMulticastSocket_UDP>();
    auto& socket = *MulticastSocket_UDP_tm;
    socket.SetMulticastIP_s8p(settings_.discoveryGroup);
    socket.SetMulticastPort_u16p(settings_.discoveryPort);
    socket.OnClientRead_fm = [this](uint32_t, uint8_t* data, uint32_t size, sockaddr_in&) { onAnswer(data, size); };
    if (!socket.Open()) {
        log_.error("discovery on %s:%u not open: no hosts are found", settings_.discoveryGroup.c_str(),
                   settings_.discoveryPort);
        return;
    }
    // Our own beacon is no answer.
    socket.SetLoopBack_b8p(false);
    socket.SetReceiveBufferSize_n32p(kDiscoveryBufferBytes);
    socket.SetSendBufferSize_n32p(kDiscoveryBufferBytes);
}

bool TZRPWManager::DiscoveryActive() const { return MulticastSocket_UDP_tm && MulticastSocket_UDP_tm->Active_b8p(); }

void TZRPWManager::onAnswer(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size == kMulticastWakeUpSize) return;
    std::lock_guard lock(CS_tm);
    if (!isDiscoveryAnswer(data, size)) {
        ++stats_.AnswersIgnored;
        return;
    }
    ++stats_.AnswersTaken;
    DiscoveryAnswer answer;
    std::memcpy(answer.data(), data, answer.size());
    const uint64_t id = answerHostId(answer);
    for (auto& known : List_OnlineInfo_tm)
        if (answerHostId(known) == id) {
            known[kDiscoveryAgeAt] = 0;
            return;
        }
    answer[kDiscoveryAgeAt] = 0;
    List_OnlineInfo_tm.push_back(answer);
}

void TZRPWManager::sendBeacon() {
    if (!DiscoveryActive()) return;
    common::ByteWriter w;
    w.u32(kRecordFileMagic);
    w.u16(kComponentMultiConsole);
    w.zeros(6);
    w.u8(0);
    w.u8(kDiscoveryMarkAt13);
    w.u16(kDiscoveryMarkAt14);
    w.u64(settings_.localId);
    const auto beacon = w.take();
    if (MulticastSocket_UDP_tm->SendBuffer(beacon.data(), static_cast<int32_t>(beacon.size())) < 0) {
        log_.warnEvery(std::chrono::seconds(60), "discovery beacon not sent");
        return;
    }
    std::lock_guard lock(CS_tm);
    ++stats_.BeaconsSent;
}

void TZRPWManager::OnUpdateTimer() {
    const uint8_t count = TimeCount_u8m++;
    if (count > 1) {
        sendBeacon();
        TimeCount_u8m = 0;
    }
    std::lock_guard lock(CS_tm);
    for (auto& entry : List_OnlineInfo_tm)
        if (entry[kDiscoveryAgeAt] < 255) ++entry[kDiscoveryAgeAt];
    std::erase_if(List_OnlineInfo_tm, [](const DiscoveryAnswer& a) { return a[kDiscoveryAgeAt] > kDiscoveryAgeLimit; });
}

TZRPWManager::Stats TZRPWManager::GetStats() const {
    std::lock_guard lock(CS_tm);
    return stats_;
}

std::vector<DiscoveryAnswer> TZRPWManager::List_OnlineInfo_tp() const {
    std::lock_guard lock(CS_tm);
    return List_OnlineInfo_tm;
}

// ---- the host list file


const platform::SecretStore& TZRPWManager::secrets() {
    if (!secrets_) secrets_.emplace(settings_.keyFile);
    return *secrets_;
}

void TZRPWManager::quarantine() {
    auto bad = file_;
    bad += ".bad";
    std::error_code ec;
    std::filesystem::rename(file_, bad, ec);
    if (ec) {
        log_.error("host list %s is damaged and could not be moved aside (%s): no hosts", file_.c_str(),
                   ec.message().c_str());
        return;
    }
    log_.error("host list %s is damaged: moved to %s, no hosts", file_.c_str(), bad.c_str());
}

// The whole entries of a file that ends inside one stay in use; the file
// as it was is kept beside it, since the next save writes only those.
void TZRPWManager::keepCutCopy(size_t kept) {
    auto bad = file_;
    bad += ".bad";
    std::error_code ec;
    std::filesystem::copy_file(file_, bad, std::filesystem::copy_options::overwrite_existing, ec);
    log_.warn("host list %s ends inside an entry: %zu hosts kept, the file copied to %s%s", file_.c_str(), kept,
              bad.c_str(), ec ? (" (failed: " + ec.message() + ")").c_str() : "");
}

void TZRPWManager::openPasswords(std::vector<PZRPWInfo>& hosts) {
    for (auto& host : hosts) {
        const std::string text = platform::toUtf8(host->Password_pc16);
        // Without the marker: an earlier console's clear password, sealed at the next save.
        if (!platform::SecretStore::isSealed(text)) continue;
        const auto plain = secrets().open(text);
        const auto password = plain ? common::utf16FromLeBytes(*plain) : std::nullopt;
        if (!password) {
            log_.warn("password of host %s cannot be opened with this user's key: kept sealed",
                      platform::toUtf8(host->Addr_pc16).c_str());
            host->SealedPassword_pc16 = std::move(host->Password_pc16);
            host->Password_pc16.clear();
            continue;
        }
        host->Password_pc16 = *password;
    }
}

void TZRPWManager::Refresh() {
    std::lock_guard lock(CS_tm);
    List_ZRPWInfo_tm.clear();
    const auto read = platform::readFile(file_, kMaxHostListBytes);
    if (read.status == platform::FileRead::Status::Missing) return;
    if (read.status != platform::FileRead::Status::Read) {
        // Moved aside, so that the next save cannot overwrite what could not be read.
        log_.error("host list %s unreadable: %s", file_.c_str(), platform::errorText(read.error).c_str());
        quarantine();
        return;
    }
    auto loaded = decodeHostList(read.bytes);
    if (loaded.status != HostListRead::Status::Read) {
        quarantine();
        return;
    }
    if (loaded.cut) keepCutCopy(loaded.hosts.size());
    openPasswords(loaded.hosts);
    bool renamed = false;
    for (auto& host : loaded.hosts)
        if (host->UserName_pc16 != requiredUserName()) {
            host->UserName_pc16 = requiredUserName();
            renamed = true;
        }
    List_ZRPWInfo_tm = std::move(loaded.hosts);
    if (renamed) saveLocked(List_ZRPWInfo_tm);
}

bool TZRPWManager::Save() {
    std::lock_guard lock(CS_tm);
    return saveLocked(List_ZRPWInfo_tm);
}

bool TZRPWManager::Save(std::span<const PZRPWInfo> list) {
    std::lock_guard lock(CS_tm);
    return saveLocked(list);
}

bool TZRPWManager::saveLocked(std::span<const PZRPWInfo> list) {
    if (list.empty()) {
        // The last good list stays beside it, as every save leaves one.
        auto backup = file_;
        backup += ".bak";
        std::error_code ec;
        if (!std::filesystem::exists(file_, ec)) return true;
        std::filesystem::rename(file_, backup, ec);
        if (ec) log_.error("host list %s not removed: %s", file_.c_str(), ec.message().c_str());
        return !ec;
    }
    if (const int e = platform::makeFolders(file_.parent_path(), platform::FileAccess::OwnerOnly); e != 0) {
        log_.error("host list folder %s not made: %s", file_.parent_path().c_str(), platform::errorText(e).c_str());
        return false;
    }
    bool sealFailed = false;
    const bool anyClear = std::any_of(list.begin(), list.end(), [](const auto& h) { return !h->Password_pc16.empty(); });
    const platform::SecretStore* store = anyClear ? &secrets() : nullptr;
    const auto bytes = encodeHostList(list, [&](const RZRPWInfo& host) -> std::u16string {
        if (host.Password_pc16.empty()) return host.SealedPassword_pc16;
        const auto sealed = store->seal(common::utf16LeBytes(host.Password_pc16));
        if (!sealed) {
            sealFailed = true;
            return {};
        }
        return platform::toUtf16(*sealed);
    });
    if (sealFailed) {
        log_.error("host list %s not written: a password could not be sealed (the old list stays)", file_.c_str());
        return false;
    }
    if (const int e = platform::replaceFileKeepingBackup(file_, bytes, platform::FileAccess::OwnerOnly); e != 0) {
        log_.error("host list %s not written: %s", file_.c_str(), platform::errorText(e).c_str());
        return false;
    }
    return true;
}

// ---- the list

void TZRPWManager::renumberLocked() {
    for (size_t i = 0; i < List_ZRPWInfo_tm.size(); ++i) List_ZRPWInfo_tm[i]->Index_n32 = static_cast<int32_t>(i);
}

bool TZRPWManager::AddZRPW(PZRPWInfo record) {
    if (!record) return false;
    std::lock_guard lock(CS_tm);
    const uint64_t id = record->Head_r.ID_u64;
    if (id != 0 && std::any_of(List_ZRPWInfo_tm.begin(), List_ZRPWInfo_tm.end(),
                               [&](const auto& h) { return h->Head_r.ID_u64 == id; }))
        return false;
    record->Index_n32 = static_cast<int32_t>(List_ZRPWInfo_tm.size());
    List_ZRPWInfo_tm.push_back(std::move(record));
    saveLocked(List_ZRPWInfo_tm);
    return true;
}

void TZRPWManager::DelZRPW_ByID(uint64_t ID) {
    if (ID == 0) return;
    std::lock_guard lock(CS_tm);
    const auto it = std::find_if(List_ZRPWInfo_tm.begin(), List_ZRPWInfo_tm.end(),
                                 [&](const auto& h) { return h->Head_r.ID_u64 == ID; });
    if (it == List_ZRPWInfo_tm.end()) return;
    List_ZRPWInfo_tm.erase(it);
    renumberLocked();
    saveLocked(List_ZRPWInfo_tm);
}

void TZRPWManager::DelZRPW_ByIndex(int32_t Index) {
    std::lock_guard lock(CS_tm);
    if (Index < 0 || static_cast<size_t>(Index) >= List_ZRPWInfo_tm.size()) return;
    List_ZRPWInfo_tm.erase(List_ZRPWInfo_tm.begin() + Index);
    renumberLocked();
    saveLocked(List_ZRPWInfo_tm);
}

PZRPWInfo TZRPWManager::GetZRPWInfo(int32_t Index) const {
    std::lock_guard lock(CS_tm);
    if (Index < 0 || static_cast<size_t>(Index) >= List_ZRPWInfo_tm.size()) return nullptr;
    return List_ZRPWInfo_tm[Index];
}

PZRPWInfo TZRPWManager::GetZRPWInfo(std::u16string_view Addr) const {
    std::lock_guard lock(CS_tm);
    for (const auto& h : List_ZRPWInfo_tm)
        if (h->Addr_pc16 == Addr) return h;
    return nullptr;
}

PZRPWInfo TZRPWManager::GetZRPW(uint64_t ID) const {
    std::lock_guard lock(CS_tm);
    for (const auto& h : List_ZRPWInfo_tm)
        if (h->Head_r.ID_u64 == ID) return h;
    return nullptr;
}

PZRPWInfo TZRPWManager::GetLoginedZRPW(uint64_t LoginID) const {
    if (LoginID == 0) return nullptr;
    std::lock_guard lock(CS_tm);
    for (const auto& h : List_ZRPWInfo_tm)
        if (h->LoginID_u64 == LoginID) return h;
    return nullptr;
}

std::vector<PZRPWInfo> TZRPWManager::List_ZRPWInfo_tp() const {
    std::lock_guard lock(CS_tm);
    return List_ZRPWInfo_tm;
}

PZRPWInfo TZRPWManager::ZRPWInfo_Current_prp() const {
    std::lock_guard lock(CS_tm);
    return ZRPWInfo_Current_prm;
}

void TZRPWManager::post(int message, int64_t wParam, int64_t lParam, std::unique_ptr<platform::MessagePayload> payload) {
    if (QObject* form = mainForm_.load()) platform::postMessage(form, message, wParam, lParam, std::move(payload));
}

void TZRPWManager::SetZRPWInfo_Current_prp(PZRPWInfo record) {
    {
        std::lock_guard lock(CS_tm);
        ZRPWInfo_Current_prm = std::move(record);
    }
    post(kMsgConsoleCurrentHost, 0, 0);
    post(kMsgConsoleCurrentHostShown, 0, 0);
}

std::filesystem::path TZRPWManager::GetSystemPath(uint64_t ID) const {
    return settings_.programDir / "System" / std::to_string(ID) / "";
}

std::filesystem::path TZRPWManager::GetSplitTemplatesFile(uint64_t ID) const {
    return GetSystemPath(ID) / "VST" / "STI.ifm";
}

// ---- caches of pushed lists

void TZRPWManager::UpdateMsgData(RZRPWInfo& record, std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head || head->MainType_e8 != kMainQuery) return;
    const auto slot = msgDataSlot(head->SubType_e16);
    const uint32_t size = head->Head_r.Size_u32;
    if (!slot || size < kMessageHeadSize || size > message.size()) return;
    std::vector<uint8_t> copy(message.begin(), message.begin() + size);
    std::lock_guard lock(CS_tm);
    record.MsgData_ar[*slot] = std::move(copy);
}

std::optional<std::vector<uint8_t>> TZRPWManager::Get_MsgData(uint16_t SubType, uint64_t HostID) const {
    const auto slot = msgDataSlot(SubType);
    if (!slot) return std::nullopt;
    std::lock_guard lock(CS_tm);
    for (const auto& h : List_ZRPWInfo_tm)
        if (h->Head_r.ID_u64 == HostID) return h->MsgData_ar[*slot];
    return std::nullopt;
}

}  // namespace console

namespace console {

void TZRPWManager::UpdateZRPWWorkArea(const PZRPWInfo& record) {
    if (!record || !record->Logined_b8) return;
    auto* link = record->ClientSocket_t.load();
    if (!link || !link->CheckActive()) return;
    const auto answer = queryWorkArea(kComponentMultiConsole, platform::toUtf8(record->Addr_pc16),
                                      record->Head_r.Port_u16, record->LoginID_u64);
    if (!answer) return;
    std::lock_guard lock(CS_tm);
    record->Head_r.LimitShow_b8 = answer->LimitShow_b8 ? 1 : 0;
    record->Head_r.WorkArea_r = answer->WorkArea_r;
}

}  // namespace console
