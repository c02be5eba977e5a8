#include "controlserver/wall/qdmx_message_manager.h"

#include <exception>

#include "controlserver/wall/qdmx_check_online.h"
#include "platform/clock.h"
#include "platform/thread.h"

using namespace std::chrono_literals;

namespace csrv {
namespace {

// Windows' hot-light system colour (a COLORREF), the wall colour until the host tells its own.
constexpr int32_t kHotLightColour = 0x00CC6600;
constexpr uint32_t kReceiveSliceMs = 200;
constexpr uint32_t kConsoleSendTimeoutMs = 2000;
constexpr size_t kLargestDatagram = 0x10000;

}  // namespace

TQDMX_MessageManager::TQDMX_MessageManager(Links links, QdmxSettings settings)
    : links_(std::move(links)), settings_(std::move(settings)), players_(links_.playerWindowAlive) {
    WallColor_n32m = kHotLightColour;
    UDPClient_tm.SetSendBufferSize_n32p(settings_.serverBufferBytes);
    UDPClient_tm.SetReceiveBufferSize_n32p(settings_.serverBufferBytes);
    UDPClient_Heart_tm.SetSendBufferSize_n32p(settings_.heartBufferBytes);
    UDPClient_Heart_tm.SetReceiveBufferSize_n32p(settings_.heartBufferBytes);
}

TQDMX_MessageManager::~TQDMX_MessageManager() {
    stop_ = true;
    Thread_CheckOnlineManager_tm.reset();
    UDPServer_tm.Close();
    std::lock_guard lock(loginWorkerMutex_);
    if (loginWorker_.joinable()) loginWorker_.join();
}

bool TQDMX_MessageManager::Start() {
    UDPServer_tm.OnRead_fm = [this](uint32_t, uint8_t* data, uint32_t size, sockaddr_in& peer) {
        HandleRead(data, size, peer);
    };
    UDPServer_tm.SetPort_u16p(settings_.ownPort);
    if (!UDPServer_tm.Open(true, settings_.bindIp)) {
        log_.error("cannot open UDP %s:%u for the host and the players", settings_.bindIp.c_str(),
                   settings_.ownPort);
        return false;
    }
    UDPServer_tm.SetReceiveBufferSize_n32p(settings_.serverBufferBytes);
    UDPServer_tm.SetSendBufferSize_n32p(settings_.serverBufferBytes);
    startLoginWorker();
    TThread_CheckOnlineManager::Links watch;
    watch.hostWindowPresent = links_.hostWindowPresent;
    watch.hostMutexPresent = links_.hostMutexPresent;
    watch.terminateServer = links_.terminateServer;
    watch.checkPlayers = [this] { CheckOnline_Player(); };
    Thread_CheckOnlineManager_tm = std::make_unique<TThread_CheckOnlineManager>(std::move(watch),
                                                                                settings_.watchdogPeriodMs);
    return true;
}

void TQDMX_MessageManager::Heart_QDMX() {
    if (!Logined_b8m) {
        startLoginWorker();
        return;
    }
    const Bytes beat = hostSessionMessage(kSubHeartbeat);
    UDPClient_Heart_tm.SendBuffer(settings_.hostIp, settings_.hostPort, beat.data(),
                                  static_cast<int32_t>(beat.size()));
    const uint64_t now = platform::GetTickCount64();
    const uint64_t last = HeartTime_QDMX_u64m;
    if (now > last && now - last > settings_.hostSilenceMs) {
        Logined_b8m = false;
        HeartTime_QDMX_u64m = 0;
        log_.warn("no sign of the host for %llu ms; logging in again", static_cast<unsigned long long>(now - last));
    }
}

void TQDMX_MessageManager::startLoginWorker() {
    std::lock_guard lock(loginWorkerMutex_);
    if (stop_ || loginRunning_) return;
    if (loginWorker_.joinable()) loginWorker_.join();  // it has finished: loginRunning_ is false
    loginRunning_ = true;
    loginWorker_ = std::thread([this] {
        platform::nameCurrentThread("csrv-hostlogin");
        try {
            Login_QDMX();
        } catch (const std::exception& e) {
            log_.warn("login to the host failed: %s", e.what());
        }
        loginRunning_ = false;
    });
}

std::optional<Bytes> TQDMX_MessageManager::receiveWithin(TClientSocket_UDP& socket, uint32_t timeoutMs) {
    Bytes buffer(kLargestDatagram);
    const uint64_t until = platform::GetTickCount64() + timeoutMs;
    while (!stop_ && platform::GetTickCount64() < until) {
        sockaddr_in from{};
        const int32_t n = socket.ReceiveBuffer(buffer.data(), static_cast<int32_t>(buffer.size()), from,
                                               kReceiveSliceMs);
        if (n > 0) {
            buffer.resize(static_cast<size_t>(n));
            return buffer;
        }
    }
    return std::nullopt;
}

bool TQDMX_MessageManager::Login_QDMX() {
    if (!links_.hostWindowPresent || !links_.hostWindowPresent()) return false;
    TClientSocket_UDP socket;  // fresh each time: no late reply of an earlier attempt is read
    const Bytes login = hostSessionMessage(kSubLogin);
    if (socket.SendBuffer(settings_.hostIp, settings_.hostPort, login.data(), static_cast<int32_t>(login.size())) !=
        static_cast<int32_t>(login.size()))
        return false;
    const auto announce = receiveWithin(socket, settings_.loginReplyTimeoutMs);
    const auto bodySize = announce ? loginBodySize(*announce) : std::nullopt;
    const auto body = bodySize ? receiveWithin(socket, settings_.loginReplyTimeoutMs) : std::nullopt;
    const auto facts = body && body->size() == *bodySize ? parseLoginBody(*body) : std::nullopt;
    if (!facts) {
        ++counters_.LoginFailures;
        log_.warnEvery(30s, "the host did not accept the login (%s)",
                       !announce ? "no answer" : !bodySize ? "refused or malformed" : !body ? "no body" : "bad body");
        return false;
    }
    takeOver(*facts);
    log_.info("logged in to the host %016llx", static_cast<unsigned long long>(facts->HostId));
    return true;
}

void TQDMX_MessageManager::takeOver(const RHostLoginFacts& f) {
    {
        std::lock_guard lock(factsMutex_);
        facts_ = f;
    }
    LanguageKind_n32m = f.LanguageKind;
    CurrentLanguageID_u32m = f.CurrentLanguageID;
    CaseCycling_b8m = f.CaseCycling;
    CaseCycleKind_u8m = f.CaseCycleKind;
    ViewerColor_n32m = f.ViewerColor;
    WallColor_n32m = f.WallColor;
    HeartTime_QDMX_u64m = platform::GetTickCount64();
    Logined_b8m = true;
}

std::optional<RHostLoginFacts> TQDMX_MessageManager::HostFacts() const {
    std::lock_guard lock(factsMutex_);
    return facts_;
}

uint64_t TQDMX_MessageManager::ID_ZRPW_u64p() const {
    std::lock_guard lock(factsMutex_);
    return facts_ ? facts_->HostId : 0;
}

int32_t TQDMX_MessageManager::SendDataToQDMX(const uint8_t* Data_pu8i, uint32_t Size_u32i, bool Msg_b8i) {
    const auto to = common::net::makeAddress(settings_.hostIp, settings_.hostPort);
    return to ? SendData(*to, Data_pu8i, Size_u32i, Msg_b8i) : -1;
}

int32_t TQDMX_MessageManager::SendData(const sockaddr_in& PeerAddrIn_ri, const uint8_t* Data_pu8i,
                                       uint32_t Size_u32i, bool Msg_b8i) {
    if (!Data_pu8i || Size_u32i == 0 || Size_u32i > 0x7FFFFFFFu) return -1;
    if (Msg_b8i && (Size_u32i < 2 || (Data_pu8i[0] | Data_pu8i[1] << 8) != kMessageSign)) return -1;
    const int32_t sent = UDPClient_tm.SendBuffer(PeerAddrIn_ri, Data_pu8i, static_cast<int32_t>(Size_u32i));
    return sent < 0 ? -1 : sent;
}

void TQDMX_MessageManager::CheckOnline_Player() {
    if (players_.CheckOnline_Player() > 0) SendPlayerInfoListToTouchconsole();
}

void TQDMX_MessageManager::SendPlayerInfoListToTouchconsole() { relayBytes(players_.PlayerListMessage()); }

void TQDMX_MessageManager::relayBytes(std::span<const uint8_t> message) {
    if (links_.relayToConsoles) links_.relayToConsoles(message);
}

void TQDMX_MessageManager::SetMsgData_ClockerInfo(std::span<const uint8_t> message) {
    std::lock_guard lock(CS_Info_tm);
    MsgData_ClockerInfo_pu8m = message.empty() ? std::nullopt : std::optional(Bytes(message.begin(), message.end()));
}

void TQDMX_MessageManager::SetMsgData_WeatherShowerInfo(std::span<const uint8_t> message) {
    std::lock_guard lock(CS_Info_tm);
    MsgData_WeatherShowerInfo_pu8m =
        message.empty() ? std::nullopt : std::optional(Bytes(message.begin(), message.end()));
}

std::optional<Bytes> TQDMX_MessageManager::MsgData_ClockerInfo() const {
    std::lock_guard lock(CS_Info_tm);
    return MsgData_ClockerInfo_pu8m;
}

std::optional<Bytes> TQDMX_MessageManager::MsgData_WeatherShowerInfo() const {
    std::lock_guard lock(CS_Info_tm);
    return MsgData_WeatherShowerInfo_pu8m;
}

bool TQDMX_MessageManager::SendClockerInfoToTouchconsole(TConnector_TCP& c) {
    std::lock_guard lock(CS_Info_tm);
    const auto& m = MsgData_ClockerInfo_pu8m;
    return m && c.CheckActive() &&
           c.SendBuf_AppointSize(m->data(), static_cast<int>(m->size()), kConsoleSendTimeoutMs);
}

bool TQDMX_MessageManager::SendWeatherShowerToTouchconsole(TConnector_TCP& c) {
    std::lock_guard lock(CS_Info_tm);
    const auto& m = MsgData_WeatherShowerInfo_pu8m;
    return m && c.CheckActive() &&
           c.SendBuf_AppointSize(m->data(), static_cast<int>(m->size()), kConsoleSendTimeoutMs);
}

QdmxStats TQDMX_MessageManager::Stats() const {
    return {counters_.NotLoopback.load(), counters_.NoMessage.load(),     counters_.Ignored.load(),
            counters_.Malformed.load(),   counters_.UnknownPlayer.load(), counters_.LoginFailures.load()};
}

}  // namespace csrv
