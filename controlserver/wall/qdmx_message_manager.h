#pragma once
// The control server's link to the host on the same PC and its registry of
// the player programs. It logs in to the host's command port and keeps the
// login with heartbeats, learns the host's id, kinds, colours and folders,
// listens on its own port for the host's pushes and the players'
// registrations and heartbeats, keeps some pushes for the consoles, relays
// others, and sends console commands on to the host and the players.
//
// The login waits up to twice the reply time-out, so it runs on a worker of
// its own: the main thread (and with it the wall capture's stretching) never
// stalls on a host that is slow to answer.
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "common/net/tcp_connector.h"
#include "common/net/udp_client.h"
#include "common/net/udp_server.h"
#include "controlserver/wall/player_registry.h"
#include "controlserver/wall/qdmx_wire.h"
#include "platform/log.h"

namespace csrv {

class TThread_CheckOnlineManager;

struct QdmxSettings {
    // Only programs on the wall PC talk to this port; it is bound to loopback
    // and anything from another address is dropped.
    std::string bindIp = "127.0.0.1";
    uint16_t ownPort = 12421;
    std::string hostIp = "127.0.0.1";
    uint16_t hostPort = 36963;
    uint32_t loginReplyTimeoutMs = 8000;
    uint32_t hostSilenceMs = 10000;  // longer without a sign of the host logs out
    uint32_t watchdogPeriodMs = 1000;
    uint32_t restartPauseMs = 100;   // between relaying 545 and closing the consoles
    // The largest message the host may send whole: its desktop-window list
    // carries a 200 x 150 picture per window (90,000 bytes), so 2 MiB held
    // barely 23 windows and a longer list was dropped entire.
    int32_t serverBufferBytes = 0x1000000;
    int32_t heartBufferBytes = 0x100000;
};

// What the link dropped so far.
struct QdmxStats {
    uint64_t NotLoopback = 0;
    uint64_t NoMessage = 0;   // short, or without the sign
    uint64_t Ignored = 0;     // other main or sub types
    uint64_t Malformed = 0;   // a known message whose body is cut short
    uint64_t UnknownPlayer = 0;
    uint64_t LoginFailures = 0;
};

class TQDMX_MessageManager {
public:
    // What the link reaches of other objects; an unwired link does nothing.
    struct Links {
        std::function<bool()> hostWindowPresent;  // the host's window "KWX_QDMX"
        std::function<bool()> hostMutexPresent;   // the host's mutex "KWX_Qalvorend"
        std::function<bool(uint64_t window)> playerWindowAlive;
        // TThread_LoginerManager::SendDataToTouchconsole (ready consoles only).
        std::function<void(std::span<const uint8_t> message)> relayToConsoles;
        // TThread_LoginerManager's kept list of that push sub type.
        std::function<void(uint16_t subType, std::span<const uint8_t> message)> keepList;
        std::function<void()> closeAllConsoles;  // TThread_LoginerManager::CloseAllLoginer
        std::function<void()> restartServer;     // TMainForm::Restart
        std::function<void()> terminateServer;   // TMainForm::TerminateApplication
    };

    TQDMX_MessageManager(Links links, QdmxSettings settings = {});
    ~TQDMX_MessageManager();
    TQDMX_MessageManager(const TQDMX_MessageManager&) = delete;
    TQDMX_MessageManager& operator=(const TQDMX_MessageManager&) = delete;

    // Opens the port, makes a first login attempt and starts the watchdog.
    // False when the port cannot be opened.
    bool Start();

    // The main form's timer: a heartbeat while logged in, else a login attempt
    // (on the worker; one at a time).
    void Heart_QDMX();
    // One login attempt on the calling thread; true on success.
    bool Login_QDMX();

    // To the host's command port; with Msg_b8i only data beginning with the sign.
    // Bytes sent, or -1.
    int32_t SendDataToQDMX(const uint8_t* Data_pu8i, uint32_t Size_u32i, bool Msg_b8i);
    int32_t SendData(const sockaddr_in& PeerAddrIn_ri, const uint8_t* Data_pu8i, uint32_t Size_u32i, bool Msg_b8i);

    TPlayerRegistry& Players() { return players_; }
    std::optional<TPlayerRegistry::PlayerRef> Find_Player(uint16_t kind, uint64_t viewer) const {
        return players_.Find_Player(kind, viewer);
    }
    void CheckOnline_Player();
    void SendPlayerInfoListToTouchconsole();

    void SetMsgData_ClockerInfo(std::span<const uint8_t> message);  // empty clears
    void SetMsgData_WeatherShowerInfo(std::span<const uint8_t> message);
    std::optional<Bytes> MsgData_ClockerInfo() const;
    std::optional<Bytes> MsgData_WeatherShowerInfo() const;
    // The kept copy whole on the connection (2000 ms), when active and kept.
    bool SendClockerInfoToTouchconsole(TConnector_TCP& Connector_Login_ti);
    bool SendWeatherShowerToTouchconsole(TConnector_TCP& Connector_Login_ti);

    bool Logined_b8p() const { return Logined_b8m.load(); }
    uint64_t HeartTime_QDMX_u64p() const { return HeartTime_QDMX_u64m.load(); }
    // The host as its login told it; nullopt before the first login.
    std::optional<RHostLoginFacts> HostFacts() const;
    uint64_t ID_ZRPW_u64p() const;
    int32_t LanguageKind_n32p() const { return LanguageKind_n32m.load(); }
    uint32_t CurrentLanguageID_u32p() const { return CurrentLanguageID_u32m.load(); }
    bool CaseCycling_b8p() const { return CaseCycling_b8m.load(); }
    uint8_t CaseCycleKind_u8p() const { return CaseCycleKind_u8m.load(); }
    int32_t ViewerColor_n32p() const { return ViewerColor_n32m.load(); }
    int32_t WallColor_n32p() const { return WallColor_n32m.load(); }
    QdmxStats Stats() const;
    const QdmxSettings& Settings() const { return settings_; }

private:
    struct Counters {
        std::atomic<uint64_t> NotLoopback{0}, NoMessage{0}, Ignored{0}, Malformed{0}, UnknownPlayer{0},
            LoginFailures{0};
    };
    using Handler = void (TQDMX_MessageManager::*)(const RMessageHead_Head&, std::span<const uint8_t>,
                                                    const sockaddr_in&);
    struct Route {
        uint8_t mainType;
        uint16_t firstSubType;
        uint16_t lastSubType;
        Handler handle;
    };
    static const Route kRoutes[];

    // Login worker.
    void startLoginWorker();
    std::optional<Bytes> receiveWithin(TClientSocket_UDP& socket, uint32_t timeoutMs);
    void takeOver(const RHostLoginFacts& facts);

    // UDP listener thread.
    void HandleRead(uint8_t* Data_pu8i, uint32_t DataSize_u32i, sockaddr_in& PeerAddrIn_ri);
    void dispatch(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in& peer);
    void hostAlive(const RMessageHead_Head&, std::span<const uint8_t>, const sockaddr_in&);
    void keepForConsoles(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void relay(const RMessageHead_Head&, std::span<const uint8_t> m, const sockaddr_in&);
    void languageChanged(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void caseCyclingChanged(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void officePageChanged(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void clockInfo(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void weatherInfo(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void registration(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in& peer);
    void toWebPlayer(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void restartRequested(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void colourChanged(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void mediaPlayerQuit(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void toOfficePlayer(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void toFurtherPlayer(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in&);
    void playerHeartbeat(const RMessageHead_Head& head, std::span<const uint8_t> m, const sockaddr_in& peer);
    bool sendToPlayer(uint16_t kind, uint64_t viewer, std::span<const uint8_t> message);
    void relayBytes(std::span<const uint8_t> message);

    Links links_;
    const QdmxSettings settings_;
    platform::Log log_{"hostlink"};
    Counters counters_;
    TPlayerRegistry players_;

    std::atomic<bool> Logined_b8m{false};
    std::atomic<uint64_t> HeartTime_QDMX_u64m{0};
    std::atomic<int32_t> LanguageKind_n32m{3};
    std::atomic<uint32_t> CurrentLanguageID_u32m{0};
    std::atomic<bool> CaseCycling_b8m{false};
    std::atomic<uint8_t> CaseCycleKind_u8m{0};
    std::atomic<int32_t> ViewerColor_n32m{0};
    std::atomic<int32_t> WallColor_n32m{0};

    mutable std::mutex factsMutex_;  // guards facts_
    std::optional<RHostLoginFacts> facts_;
    mutable std::mutex CS_Info_tm;   // guards the two kept messages
    std::optional<Bytes> MsgData_ClockerInfo_pu8m, MsgData_WeatherShowerInfo_pu8m;

    std::mutex loginWorkerMutex_;  // guards loginWorker_
    std::thread loginWorker_;
    std::atomic<bool> loginRunning_{false};
    std::atomic<bool> stop_{false};

    TClientSocket_UDP UDPClient_tm;
    TClientSocket_UDP UDPClient_Heart_tm;
    TServerSocket_UDP UDPServer_tm;
    std::unique_ptr<TThread_CheckOnlineManager> Thread_CheckOnlineManager_tm;
};

}  // namespace csrv
