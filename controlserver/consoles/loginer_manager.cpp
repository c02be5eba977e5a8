#include "controlserver/consoles/loginer_manager.h"

#include <algorithm>
#include <exception>

#include "common/base/message.h"
#include "controlserver/consoles/login_id.h"
#include "controlserver/wall/qdmx_wire.h"
#include "platform/clock.h"
#include "platform/thread.h"

using namespace std::chrono_literals;

namespace csrv {
namespace {
constexpr int kLoginBufferBytes = 0x200000;
}  // namespace

TThread_LoginerManager::TThread_LoginerManager(Links links, LoginerSettings settings)
    : links_(std::move(links)), settings_(settings) {
    for (auto& q : queues_) q = std::make_shared<TFrameQueue>();
    if (!settings_.runThreads) return;
    loopThread_ = std::thread([this] { loop(); });
    trimThread_ = std::thread([this] { trimmer(); });
}

TThread_LoginerManager::~TThread_LoginerManager() {
    stop_ = true;
    if (loopThread_.joinable()) loopThread_.join();
    if (trimThread_.joinable()) trimThread_.join();
    reapSenders(true);
}

bool TThread_LoginerManager::pause(uint32_t ms) { return platform::SleepUnless(stop_, ms); }

void TThread_LoginerManager::loop() {
    platform::nameCurrentThread("csrv-loginers");
    while (pause(settings_.loopMs)) {
        try {
            LoopPass();
        } catch (const std::exception& e) {
            log_.warnEvery(30s, "pass failed: %s", e.what());
        }
    }
}

void TThread_LoginerManager::trimmer() {
    platform::nameCurrentThread("csrv-frametrim");
    while (pause(settings_.trimMs)) TrimPass();
}

// Unique among every login held, ended ones included, so a late request of an
// ended login never names a new one.
uint64_t TThread_LoginerManager::newLoginIdLocked() const {
    for (int tries = 0; tries < 64; ++tries) {
        const auto random = randomLoginId();
        if (!random) return 0;
        const uint64_t id = *random;
        auto same = [id](const auto& l) { return l->LoginID_u64 == id; };
        if (id != 0 && std::none_of(List_Loginer_tm.begin(), List_Loginer_tm.end(), same) &&
            std::none_of(List_Loginer_ToFree_tm.begin(), List_Loginer_ToFree_tm.end(), same))
            return id;
    }
    return 0;
}

std::optional<uint64_t> TThread_LoginerManager::Add_Loginer(TConnector_TCP& connection, uint16_t deviceKind,
                                                            std::u16string userName) {
    connection.SetSendBufSize(kLoginBufferBytes);
    connection.SetRecvBufSize(kLoginBufferBytes);
    auto login = std::make_shared<RLoginerInfo>();
    login->DeviceKind_e16 = deviceKind;
    login->LoginSecond_n64 = static_cast<int64_t>(platform::GetTickCount64() / 1000);
    login->LoginTime_u32 = platform::GetTickCount();
    login->Connector_Login_t = ConnectionRef::of(connection);
    login->UserName_pc16 = std::move(userName);
    std::lock_guard lock(CS_tm);
    login->LoginID_u64 = newLoginIdLocked();
    if (login->LoginID_u64 == 0) {
        log_.error("no random login id could be had; login refused");
        return std::nullopt;
    }
    List_Loginer_tm.push_back(login);
    return login->LoginID_u64;
}

bool TThread_LoginerManager::Remove_Loginer(uint64_t loginId) {
    std::lock_guard lock(CS_tm);
    return std::erase_if(List_Loginer_tm, [loginId](const auto& l) { return l->LoginID_u64 == loginId; }) > 0;
}

std::shared_ptr<RLoginerInfo> TThread_LoginerManager::Find_Loginer(uint64_t loginId) const {
    if (loginId == 0) return nullptr;
    std::lock_guard lock(CS_tm);
    for (const auto& l : List_Loginer_tm)
        if (l->LoginID_u64 == loginId && l->EndedAtMs_n64 == 0) return l;
    return nullptr;
}

std::shared_ptr<RLoginerInfo> TThread_LoginerManager::Find_LoginerByConnection(
    const TConnector_TCP& connection) const {
    std::lock_guard lock(CS_tm);
    for (const auto& l : List_Loginer_tm)
        if (l->Connector_Login_t.connector == &connection && l->loginActive()) return l;
    return nullptr;
}

bool TThread_LoginerManager::SetReady(uint64_t loginId) {
    const auto login = Find_Loginer(loginId);
    if (!login) return false;
    login->Ready_b8 = true;
    return true;
}

int32_t TThread_LoginerManager::LoginerCount_n32p() const {
    std::lock_guard lock(CS_tm);
    return static_cast<int32_t>(List_Loginer_tm.size());
}

std::vector<std::shared_ptr<RLoginerInfo>> TThread_LoginerManager::Loginers() const {
    std::lock_guard lock(CS_tm);
    return List_Loginer_tm;
}

void TThread_LoginerManager::CloseAllLoginer() {
    for (const auto& login : Loginers()) {
        login->Connector_Login_t.close();
        std::lock_guard lock(login->previewMutex);
        for (const auto& slot : login->preview) slot.connection.close();
    }
}

bool TThread_LoginerManager::Heart_ToLoginer(RLoginerInfo& login) {
    auto head = makeHead(kMainSession, kSubHeartbeat, kComponentControlServer, kComponentTouchConsole,
                         kMessageHeadSize, kVersionServerAndPlayers);
    head.ACK_b8 = 1;
    const auto beat = head.bytes();
    return login.loginActive() && login.Connector_Login_t.connector->SendBuf_AppointSize(
                                      beat.data(), static_cast<int>(beat.size()), settings_.relayTimeoutMs);
}

int TThread_LoginerManager::SendDataToTouchconsole(std::span<const uint8_t> data, bool Msg_b8i) {
    if (data.empty()) return 0;
    if (Msg_b8i && (data.size() < 2 || (data[0] | data[1] << 8) != kMessageSign)) return 0;
    int reached = 0;
    for (const auto& login : Loginers()) {
        if (!login->Ready_b8 || !login->loginActive()) continue;
        if (login->Connector_Login_t.connector->SendBuf_AppointSize(data.data(), static_cast<int>(data.size()),
                                                                    settings_.relayTimeoutMs))
            ++reached;
    }
    return reached;
}

bool TThread_LoginerManager::KeepHostPush(uint16_t subType, std::span<const uint8_t> message) {
    const KeptListRow* row = keptListOfHostPush(subType);
    return row && lists_.Set(row->list, message);
}

std::optional<std::vector<uint8_t>> TThread_LoginerManager::PreviewCasesMessage() const {
    const auto kept = lists_.Get(EKeptList::PreviewCases);
    if (!kept.message) return std::nullopt;
    std::vector<uint8_t> m = *kept.message;
    const auto kind = links_.caseCycleKind ? links_.caseCycleKind() : std::nullopt;
    const int16_t value = kind ? static_cast<int16_t>(*kind) : int16_t{-1};
    m[18] = static_cast<uint8_t>(value);
    m[19] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    return m;
}

}  // namespace csrv
