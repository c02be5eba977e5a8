// The loginer manager's loop: ended logins, heartbeats and the pushes of the
// kept lists to the ready consoles.
#include <algorithm>

#include "controlserver/consoles/loginer_manager.h"
#include "platform/clock.h"
#include "platform/text.h"

using namespace std::chrono_literals;

namespace csrv {

void TThread_LoginerManager::LoopPass() {
    reapSenders(false);
    {
        std::lock_guard lock(CS_tm);
        if (List_Loginer_tm.empty() && List_Loginer_ToFree_tm.empty()) return;
    }
    if (++passes_ % settings_.heartbeatEveryPasses == 0) {
        freeEndedLogins();
        heartbeatAll();
    }
    refreshDepotLists();
    retireInactiveLogins();
    for (const auto& login : Loginers())
        if (login->Ready_b8) pushLists(*login);
}

void TThread_LoginerManager::freeEndedLogins() {
    const auto now = static_cast<int64_t>(platform::GetTickCount64());
    std::lock_guard lock(CS_tm);
    std::erase_if(List_Loginer_ToFree_tm,
                  [&](const auto& l) { return now - l->EndedAtMs_n64 > static_cast<int64_t>(settings_.keepEndedMs); });
}

void TThread_LoginerManager::heartbeatAll() {
    for (const auto& login : Loginers()) {
        if (!login->Ready_b8 || !login->loginActive()) continue;
        if (!Heart_ToLoginer(*login)) {
            log_.warnEvery(30s, "heartbeat to the console of %s failed; closing it",
                           platform::toUtf8(login->UserName_pc16).c_str());
            login->Connector_Login_t.close();
        }
    }
}

void TThread_LoginerManager::refreshDepotLists() {
    if (!links_.depotUpdateTime || !links_.encodeDepotList) return;
    for (uint8_t type = 0; type < depotTimes_.size(); ++type) {
        if (links_.depotUpdateTime(type) == depotTimes_[type]) continue;
        const auto list = links_.encodeDepotList(type);
        const KeptListRow* row = keptListOfDepotType(type);
        if (!list || !row || !lists_.Set(row->list, list->message)) continue;
        depotTimes_[type] = list->updateTime;
    }
}

void TThread_LoginerManager::retireInactiveLogins() {
    const auto now = static_cast<int64_t>(platform::GetTickCount64());
    std::lock_guard lock(CS_tm);
    for (auto it = List_Loginer_tm.begin(); it != List_Loginer_tm.end();) {
        if ((*it)->loginActive()) {
            ++it;
            continue;
        }
        (*it)->EndedAtMs_n64 = std::max<int64_t>(now, 1);
        List_Loginer_ToFree_tm.push_back(*it);
        it = List_Loginer_tm.erase(it);
    }
}

bool TThread_LoginerManager::pushOne(RLoginerInfo& login, size_t row) {
    const auto kept = lists_.Get(kKeptLists[row].list);
    if (kept.stamp == login.UpdateTime[row]) return true;
    std::optional<std::vector<uint8_t>> cases;
    if (kKeptLists[row].list == EKeptList::PreviewCases) cases = PreviewCasesMessage();
    const std::vector<uint8_t>* message = cases ? &*cases : kept.message.get();
    if (!message || !login.loginActive() ||
        !login.Connector_Login_t.connector->SendBuf_AppointSize(message->data(), static_cast<int>(message->size()),
                                                                settings_.pushTimeoutMs)) {
        log_.warnEvery(30s, "%s not sent to the console of %s; closing it", kKeptLists[row].name.data(),
                       platform::toUtf8(login.UserName_pc16).c_str());
        login.Connector_Login_t.close();
        return false;
    }
    login.UpdateTime[row] = kept.stamp;
    return true;
}

void TThread_LoginerManager::pushLists(RLoginerInfo& login) {
    for (size_t row = 0; row < kKeptListCount; ++row)
        if (!pushOne(login, row)) return;
}

}  // namespace csrv
