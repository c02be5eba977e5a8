// The command port's and discovery's read handlers, on the sockets' listener
// threads.
#include <algorithm>
#include <exception>
#include <string>

#include "common/base/window_messages.h"
#include "host/core/port/qfw_message_manager.h"
#include "host/core/port/wall_command.h"
#include "platform/clock.h"

using namespace std::chrono_literals;

namespace {

constexpr uint16_t kSubLogin = 0;
constexpr uint16_t kSubHeartbeat = 5;
constexpr uint16_t kSubWallLimit = 471;
constexpr uint16_t kSubDepotFolders = 475;
constexpr uint16_t kSubAllViewerInfo = 473;
constexpr uint16_t kSubPlayerHeartbeat = 6004;
constexpr uint16_t kSubVideoDeviceHello = 6000;
constexpr uint16_t kFirstPlayer = kComponentSharingSender;  // 30004
constexpr uint16_t kLastPlayer = kComponentWeatherPanel;    // 30018

}  // namespace

// Everything not routed here goes to the main window as message 2124.
const TQFW_MessageManager::Route TQFW_MessageManager::kRoutes[] = {
    {kMainSession, kSubLogin, &TQFW_MessageManager::handleLogin},
    {kMainSession, kSubHeartbeat, &TQFW_MessageManager::handleHeartbeat},
    {kMainQuery, kSubWallLimit, &TQFW_MessageManager::answerWallLimit},
    {kMainQuery, kSubDepotFolders, &TQFW_MessageManager::answerDepotFolders},
    {kMainQuery, kSubAllViewerInfo, &TQFW_MessageManager::answerAllViewerInfo},
    {kMainForward, kSubPlayerHeartbeat, &TQFW_MessageManager::handlePlayerHeartbeat},
    {kMainForward, kSubVideoDeviceHello, &TQFW_MessageManager::answerVideoDevice},
};

void TQFW_MessageManager::HandleRead(uint8_t* Data_pu8i, uint32_t DataSize_u32i, sockaddr_in& PeerAddrIn_ri) {
    try {
        const std::span<const uint8_t> message(Data_pu8i, Data_pu8i ? DataSize_u32i : 0);
        const auto head = checkedHead(message, PeerAddrIn_ri);
        if (!head) return;
        std::string missing;
        if (!acceptance_.allHold(&missing)) {
            ++counters_.GateClosed;
            log_.warnEvery(30s, "command port: %s does not exist yet, message dropped", missing.c_str());
            return;
        }
        dispatch(*head, message, PeerAddrIn_ri);
    } catch (const std::exception& e) {
        log_.warnEvery(30s, "command port: a handler failed (%s), message dropped", e.what());
    } catch (...) {
        log_.warnEvery(30s, "command port: a handler failed, message dropped");
    }
}

std::optional<RMessageHead_Head> TQFW_MessageManager::checkedHead(std::span<const uint8_t> message,
                                                                  const sockaddr_in& peer) {
    const uint16_t port = ntohs(peer.sin_port);
    if (message.size() < kMessageHeadSize) {
        ++counters_.Truncated;
        log_.warnEvery(30s, "command port: %zu bytes from port %u are no message, dropped", message.size(), port);
        return std::nullopt;
    }
    const auto head = RMessageHead_Head::read(message);
    if (!head) {
        ++counters_.WrongSign;
        log_.warnEvery(30s, "command port: datagram from port %u without the message sign, dropped", port);
        return std::nullopt;
    }
    if (head->Head_r.Size_u32 != message.size()) {
        ++(head->Head_r.Size_u32 > message.size() ? counters_.Truncated : counters_.Oversized);
        log_.warnEvery(30s, "command port: message from port %u announces %u bytes but has %zu, dropped", port,
                       head->Head_r.Size_u32, message.size());
        return std::nullopt;
    }
    return head;
}

void TQFW_MessageManager::dispatch(const RMessageHead_Head& head, std::span<const uint8_t> message,
                                   const sockaddr_in& peer) {
    for (const auto& route : kRoutes)
        if (route.mainType == head.MainType_e8 && route.subType == head.SubType_e16)
            return (this->*route.handle)(head, message, peer);
    // A query no part took would reach the wall commands only to be freed there.
    if (head.MainType_e8 == kMainQuery) return deliverRow(rows_.query(head.SubType_e16), head, message, peer);
    postToMainWindow(head, message, peer);
}

bool TQFW_MessageManager::RegisterQuery(uint16_t subType, size_t minBytes, PortMessageHandler handle) {
    const bool own = std::any_of(std::begin(kRoutes), std::end(kRoutes), [&](const Route& r) {
        return r.mainType == kMainQuery && r.subType == subType;
    });
    if (own || minBytes < kMessageHeadSize || !handle || !rows_.addQuery(subType, {minBytes, std::move(handle)})) {
        log_.error("command port: a row for query %u refused (the port's own, taken, or no handler)", subType);
        return false;
    }
    return true;
}

bool TQFW_MessageManager::RegisterHeartbeat(uint16_t sender, size_t minBytes, PortMessageHandler handle) {
    const bool player = sender >= kFirstPlayer && sender <= kLastPlayer;
    if (!player || minBytes < kMessageHeadSize || !handle ||
        !rows_.addHeartbeat(sender, {minBytes, std::move(handle)})) {
        log_.error("command port: a heartbeat row for component %u refused (no player, taken, or no handler)",
                   sender);
        return false;
    }
    return true;
}

void TQFW_MessageManager::RegisterLoginInfo(ELoginInfo step, std::function<void(uint16_t port)> send) {
    rows_.setLoginInfo(step, std::move(send));
}

PeerLogin* TQFW_MessageManager::loginOf(uint16_t component) {
    if (component == kComponentSubController) return &QFW_m;
    if (component == kComponentControlServer) return &BXOG_m;
    return nullptr;
}

bool TQFW_MessageManager::sendWhole(const sockaddr_in& to, const Bytes& datagram) {
    return SendDataTo(to, datagram.data(), static_cast<int32_t>(datagram.size())) ==
           static_cast<int32_t>(datagram.size());
}

bool TQFW_MessageManager::sendTwoParts(const sockaddr_in& to, const RTwoPartReply& reply) {
    return sendWhole(to, reply.Head) && sendWhole(to, reply.Body);
}

void TQFW_MessageManager::handleLogin(const RMessageHead_Head& head, std::span<const uint8_t>,
                                      const sockaddr_in& peer) {
    PeerLogin* login = loginOf(head.Sender_e16);
    if (!login) {
        ++counters_.UnknownPeer;
        log_.warnEvery(30s, "command port: login from component %u refused", head.Sender_e16);
        return;
    }
    const auto facts = loginFacts(head.Sender_e16);
    if (!facts || !sendTwoParts(peer, loginReply(head, *facts))) {
        ++counters_.Refused;
        log_.warnEvery(30s, "command port: login of component %u not answered", head.Sender_e16);
        return;
    }
    const bool server = login == &BXOG_m;
    {
        std::lock_guard lock(pushMutex_);
        if (server) SendToBXOG_u8m = 0;
        login->login(platform::GetTickCount64());
    }
    log_.info("component %u logged in", head.Sender_e16);
    sendInfoAfterLogin(server ? settings_.controlServerPort : settings_.subControllerPort);
}

std::optional<RHostLoginFacts> TQFW_MessageManager::loginFacts(uint16_t requester) {
    constexpr std::string_view why = "the login reply";
    RHostLoginFacts f;
    bool complete = true;
    auto take = [&](auto& into, const auto& hook, std::string_view name) {
        if (const auto v = missing_.ask(hook, name, why)) into = *v;
        else complete = false;
    };
    take(f.AppKind, env_.appKind, "application kind");
    take(f.DktKind, env_.desktopKind, "desktop kind");
    take(f.RegDevKind, env_.regDevKind, "registered device kind");
    take(f.HideSplitLine, env_.hideSplitLine, "hide-split-line flag");
    take(f.LanguageKind, env_.languageKind, "language kind");
    take(f.CurrentLanguageID, env_.languageId, "language id");
    take(f.CaseCycling, env_.caseCycling, "case-cycling flag");
    take(f.CaseCycleKind, env_.caseCycleKind, "case-cycle kind");
    take(f.ViewerColor, env_.viewerColor, "viewer colour");
    take(f.WallColor, env_.wallColor, "wall colour");
    take(f.Version, env_.versionText, "version text");
    take(f.EXEFile, env_.exePath, "executable path");
    take(f.SystemPath, env_.systemFolder, "System folder");
    take(f.DepotPath, env_.depotFolder, "depot folder");
    if (requester == kComponentControlServer) {
        take(f.HostId, env_.localId, "local id");
        take(f.WEBListFile, env_.webListFile, "web list file");
        take(f.CaseListFile, env_.caseFile, "case file");
        take(f.ViewerCycleTeamsPath, env_.cycleTeamFolder, "cycle-team folder");
    }
    return complete ? std::optional(f) : std::nullopt;
}

// The parts that send it live on the main thread, so each step goes there,
// in order, behind the login's own replies.
void TQFW_MessageManager::sendInfoAfterLogin(uint16_t port) {
    for (const auto& step : kLoginInfoSteps) {
        if (auto send = rows_.loginInfo(step.step))
            postCopy(platform::makePayload(
                RPortDelivery{{}, [send = std::move(send), port](const RWallCommand&) { send(port); }}));
        else
            missing_.note(step.name, "the information sent after a login");
    }
}

void TQFW_MessageManager::handleHeartbeat(const RMessageHead_Head& head, std::span<const uint8_t>,
                                          const sockaddr_in&) {
    PeerLogin* login = loginOf(head.Sender_e16);
    if (!login) {
        ++counters_.UnknownPeer;
        log_.warnEvery(30s, "command port: heartbeat from component %u ignored", head.Sender_e16);
        return;
    }
    if (!login->Logined_b8) {
        ++counters_.NotLoggedIn;
        return;
    }
    login->LoginTime_u64 = platform::GetTickCount64();
    const Bytes echo = headEcho(head);
    const auto size = static_cast<uint32_t>(echo.size());
    if (login == &BXOG_m) SendDataToBXOG(echo.data(), size, true);
    else SendDataToQFW(echo.data(), size, true);
}

void TQFW_MessageManager::answerWallLimit(const RMessageHead_Head& head, std::span<const uint8_t>,
                                          const sockaddr_in& peer) {
    const auto shown = missing_.ask(env_.limitShown, "wall-limit flag", "the wall-limit answer");
    const auto limit = missing_.ask(env_.limitRect, "wall-limit rectangle", "the wall-limit answer");
    if (!shown || !limit || !sendWhole(peer, wallLimitAnswer(head, *shown, *limit))) ++counters_.Refused;
}

void TQFW_MessageManager::answerDepotFolders(const RMessageHead_Head& head, std::span<const uint8_t>,
                                             const sockaddr_in& peer) {
    const auto folders = missing_.ask(env_.depotFolders, "depot folders", "the depot-folder answer");
    if (!folders || !sendTwoParts(peer, depotFoldersReply(head, *folders))) ++counters_.Refused;
}

void TQFW_MessageManager::answerAllViewerInfo(const RMessageHead_Head& head, std::span<const uint8_t>,
                                              const sockaddr_in& peer) {
    std::function<std::vector<uint8_t>(uint16_t)> allViewerInfo;
    {
        std::lock_guard lock(lateHooksMutex_);
        allViewerInfo = allViewerInfo_ ? allViewerInfo_ : env_.allViewerInfo;
    }
    if (!allViewerInfo) {
        missing_.note("all-viewer information", "the all-viewer answer");
        ++counters_.Refused;
        return;
    }
    const auto info = allViewerInfo(head.Sender_e16);
    if (info.empty() || !sendWhole(peer, info)) ++counters_.Refused;
}

void TQFW_MessageManager::SetAllViewerInfo(std::function<std::vector<uint8_t>(uint16_t requester)> info) {
    std::lock_guard lock(lateHooksMutex_);
    allViewerInfo_ = std::move(info);
}

void TQFW_MessageManager::handlePlayerHeartbeat(const RMessageHead_Head& head, std::span<const uint8_t> message,
                                                const sockaddr_in& peer) {
    if (head.Sender_e16 < kFirstPlayer || head.Sender_e16 > kLastPlayer) {
        ++counters_.UnknownPeer;
        log_.warnEvery(30s, "command port: player heartbeat from component %u ignored", head.Sender_e16);
        return;
    }
    deliverRow(rows_.heartbeat(head.Sender_e16), head, message, peer);
}

void TQFW_MessageManager::answerVideoDevice(const RMessageHead_Head& head, std::span<const uint8_t> message,
                                            const sockaddr_in& peer) {
    if (head.Sender_e16 != kComponentVideoDevice) return postToMainWindow(head, message, peer);
    if (!sendWhole(peer, headEcho(head))) ++counters_.Refused;
    PortMessageHandler login;
    {
        std::lock_guard lock(lateHooksMutex_);
        login = videoDeviceLogin_;
    }
    if (!login) return missing_.note("video device manager", "camwatch's address");
    postCopy(platform::makePayload(RPortDelivery{{{message.begin(), message.end()}, peer}, std::move(login)}));
}

void TQFW_MessageManager::RegisterVideoDeviceLogin(PortMessageHandler handle) {
    std::lock_guard lock(lateHooksMutex_);
    videoDeviceLogin_ = std::move(handle);
}

void TQFW_MessageManager::postToMainWindow(const RMessageHead_Head&, std::span<const uint8_t> message,
                                           const sockaddr_in& peer) {
    postCopy(platform::makePayload(RWallCommand{{message.begin(), message.end()}, peer}));
}

void TQFW_MessageManager::deliverRow(const std::optional<PortRow>& row, const RMessageHead_Head& head,
                                     std::span<const uint8_t> message, const sockaddr_in& peer) {
    if (!row) {
        ++counters_.Unrouted;
        log_.warnEvery(30s, "command port: no part takes message %u/%u of component %u, dropped", head.MainType_e8,
                       head.SubType_e16, head.Sender_e16);
        return;
    }
    if (message.size() < row->minBytes) {
        ++counters_.Short;
        log_.warnEvery(30s, "command port: message %u/%u of component %u has %zu bytes, its part needs %zu, dropped",
                       head.MainType_e8, head.SubType_e16, head.Sender_e16, message.size(), row->minBytes);
        return;
    }
    postCopy(platform::makePayload(RPortDelivery{{{message.begin(), message.end()}, peer}, row->handle}));
}

void TQFW_MessageManager::postCopy(std::unique_ptr<platform::MessagePayload> payload) {
    if (!env_.postToMainWindow) {
        missing_.note("main-window poster", "the messages handled on the main thread");
        ++counters_.Refused;
        return;
    }
    if (!env_.postToMainWindow(kMsgWallCommand, 0, 0, std::move(payload))) {
        ++counters_.Refused;
        log_.warnEvery(30s, "command port: the main window took no message, dropped");
        return;
    }
    ++counters_.Posted;
}

void TQFW_MessageManager::HandleClientRead(uint8_t* Data_pu8i, uint32_t DataSize_u32i,
                                           sockaddr_in& PeerAddrIn_ri) {
    if (!Data_pu8i || DataSize_u32i == kMulticastWakeUpSize) return;
    try {
        const std::span<const uint8_t> beacon(Data_pu8i, DataSize_u32i);
        if (!isDiscoveryRequest(beacon)) {
            ++counters_.DiscoveryIgnored;
            return;
        }
        constexpr std::string_view why = "the discovery answer";
        const auto id = missing_.ask(env_.localId, "local id", why);
        const auto desktop = missing_.ask(env_.desktopRect, "desktop rectangle", why);
        const auto bounds = missing_.ask(env_.maxWallBounds, "wall bounds", why);
        if (!id || !desktop || !bounds) {
            ++counters_.Refused;
            return;
        }
        const Bytes answer =
            discoveryAnswer(beacon, {settings_.consoleTcpPort, settings_.commandPort, *id, *desktop, *bounds});
        const auto size = static_cast<int32_t>(answer.size());
        if (UDPClient_MulticastRespond_tm.SendBuffer(PeerAddrIn_ri, answer.data(), size) == size)
            ++counters_.DiscoveryAnswered;
        else
            ++counters_.Refused;
    } catch (const std::exception& e) {
        log_.warnEvery(30s, "discovery: the answer failed (%s)", e.what());
    } catch (...) {
        log_.warnEvery(30s, "discovery: the answer failed");
    }
}
