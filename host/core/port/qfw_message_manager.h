#pragma once
// The host's one object for messages from the local peers on the wall PC: it
// owns the command port, answers the consoles' discovery on the network, keeps
// the logins of the control server (30014) and the local sub-controller
// (30007), sends to them, keeps the pointer on the wall while asked to and
// pushes the host's lists to the control server once after each login.
// Created once at start-up; other parts send through Instance().
#include <netinet/in.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "common/net/multicast_socket.h"
#include "common/net/udp_client.h"
#include "common/net/udp_server.h"
#include "host/core/port/clip_cursor_thread.h"
#include "host/core/port/command_port_env.h"
#include "host/core/port/command_port_replies.h"
#include "host/core/port/command_port_rows.h"
#include "host/core/port/command_port_settings.h"
#include "host/core/start/condition_set.h"
#include "common/base/missing_hooks.h"
#include "host/core/port/peer_login.h"
#include "platform/log.h"

// What the command port and discovery dropped or refused so far.
struct CommandPortStats {
    uint64_t Truncated = 0;         // shorter than a head, or than its Size_u32
    uint64_t Oversized = 0;         // longer than its Size_u32
    uint64_t WrongSign = 0;
    uint64_t GateClosed = 0;        // a part the host needs to answer does not exist yet
    uint64_t NotLoggedIn = 0;       // heartbeats of a peer that has not logged in
    uint64_t UnknownPeer = 0;       // logins and heartbeats of other senders
    uint64_t Refused = 0;           // a reply that needed an unwired hook or did not go out
    uint64_t Posted = 0;            // handed to the main window (wall commands and registered rows)
    uint64_t Unrouted = 0;          // queries and heartbeats that no part has registered for
    uint64_t Short = 0;             // shorter than its registered row needs
    uint64_t DiscoveryIgnored = 0;  // datagrams on the group that are no beacon
    uint64_t DiscoveryAnswered = 0;
};

class TQFW_MessageManager {
public:
    TQFW_MessageManager(TQFW_Environment Environment_ri, CommandPortSettings Settings_ri = {});
    ~TQFW_MessageManager();
    TQFW_MessageManager(const TQFW_MessageManager&) = delete;
    TQFW_MessageManager& operator=(const TQFW_MessageManager&) = delete;

    // The manager of the process, or null before it exists and after it is gone.
    static TQFW_MessageManager* Instance();

    // To a logged-in peer only; with Msg_b8i only data that begins with the
    // message sign. Bytes sent, or -1 when refused or on an error.
    int32_t SendDataToQFW(const uint8_t* Data_pu8i, uint32_t Size_u32i, bool Msg_b8i);
    int32_t SendDataToBXOG(const uint8_t* Data_pu8i, uint32_t Size_u32i, bool Msg_b8i);
    // From the command port to an address (answers to queries).
    int32_t SendDataTo(const sockaddr_in& AddrIn_ri, const uint8_t* Data_pu8i, int32_t Size_n32i);

    void Reset_QFW();
    void Reset_BXOG();
    int32_t SendLanguageIDToBXOG();
    int32_t SendLanguageIDToQFW();
    int32_t RestartQFW_ResetWorkArea();
    int32_t Restarttouchconsole_ResetWorkArea();
    // Asks the sub-controller to release its clip, and lets the pointer go
    // once that went out.
    int32_t ClipCursorToQFW();
    void DoClip(bool Clip_b8i);

    bool Logined_QFW_b8p() const { return QFW_m.Logined_b8.load(); }
    uint64_t LoginTime_QFW_u64p() const { return QFW_m.LoginTime_u64.load(); }
    bool Logined_BXOG_b8p() const { return BXOG_m.Logined_b8.load(); }
    uint64_t LoginTime_BXOG_u64p() const { return BXOG_m.LoginTime_u64.load(); }
    // Taken at creation; nullopt when the monitors were not wired then.
    std::optional<common::TRect> BoundsRect_SubControlor_rp() const { return BoundsRect_SubControlor_rm; }

    // Conditions before any command-port datagram is handled (the parts the
    // answers come from must exist), before a clip-cursor round runs, and
    // before the list-push counter moves. Later parts add theirs.
    ConditionSet& AcceptanceConditions() { return acceptance_; }
    ConditionSet& RoundConditions() { return roundConditions_; }
    ConditionSet& PushConditions() { return pushConditions_; }
    // The step a list's owner runs in the push after each control-server login.
    void RegisterLoginPush(ELoginPush step, std::function<void()> push);
    // The answer to query 473, once the viewer engine exists (it starts after this port).
    void SetAllViewerInfo(std::function<std::vector<uint8_t>(uint16_t requester)> info);
    // A part's own query or a player's heartbeat, taken from the time of the
    // call: messages of at least minBytes reach handle on the main thread as
    // an owned copy (command_port_rows.h). False (logged) when the port
    // answers that query itself, the sender is no player or helper, the
    // message has a row already or minBytes is below a head.
    bool RegisterQuery(uint16_t subType, size_t minBytes, PortMessageHandler handle);
    bool RegisterHeartbeat(uint16_t sender, size_t minBytes, PortMessageHandler handle);
    // What a local peer gets right after its login: on the main thread, as the
    // rows' handlers, with the port the peer listens on.
    void RegisterLoginInfo(ELoginInfo step, std::function<void(uint16_t port)> send);
    // camwatch's login (9/6000), after the port has answered it: on the main
    // thread with the datagram and its address.
    void RegisterVideoDeviceLogin(PortMessageHandler handle);

    bool CommandPortActive_b8p() const { return UDPServer_tm.Active_b8p(); }
    bool DiscoveryActive_b8p() const { return MulticastSocket_UDP_tm.Active_b8p(); }
    bool Cliping_b8p() const;
    CommandPortStats Stats() const;
    const CommandPortSettings& Settings() const { return settings_; }

private:
    friend class TThread_ClipCursor;
    struct Counters {
        std::atomic<uint64_t> Truncated{0}, Oversized{0}, WrongSign{0}, GateClosed{0}, NotLoggedIn{0},
            UnknownPeer{0}, Refused{0}, Posted{0}, Unrouted{0}, Short{0}, DiscoveryIgnored{0},
            DiscoveryAnswered{0};
    };
    using Handler = void (TQFW_MessageManager::*)(const RMessageHead_Head&, std::span<const uint8_t>,
                                                   const sockaddr_in&);
    struct Route {
        uint8_t mainType;
        uint16_t subType;
        Handler handle;
    };
    static const Route kRoutes[];

    void openCommandPort();
    void openDiscovery();
    void startClipThread();

    // Listener threads.
    void HandleRead(uint8_t* Data_pu8i, uint32_t DataSize_u32i, sockaddr_in& PeerAddrIn_ri);
    void HandleClientRead(uint8_t* Data_pu8i, uint32_t DataSize_u32i, sockaddr_in& PeerAddrIn_ri);
    std::optional<RMessageHead_Head> checkedHead(std::span<const uint8_t> message, const sockaddr_in& peer);
    void dispatch(const RMessageHead_Head& head, std::span<const uint8_t> message, const sockaddr_in& peer);
    void handleLogin(const RMessageHead_Head& head, std::span<const uint8_t> message, const sockaddr_in& peer);
    void handleHeartbeat(const RMessageHead_Head& head, std::span<const uint8_t> message, const sockaddr_in& peer);
    void answerWallLimit(const RMessageHead_Head& head, std::span<const uint8_t> message, const sockaddr_in& peer);
    void answerAllViewerInfo(const RMessageHead_Head& head, std::span<const uint8_t> message, const sockaddr_in& peer);
    void answerDepotFolders(const RMessageHead_Head& head, std::span<const uint8_t> message,
                            const sockaddr_in& peer);
    void handlePlayerHeartbeat(const RMessageHead_Head& head, std::span<const uint8_t> message,
                               const sockaddr_in& peer);
    void answerVideoDevice(const RMessageHead_Head& head, std::span<const uint8_t> message, const sockaddr_in& peer);
    void postToMainWindow(const RMessageHead_Head& head, std::span<const uint8_t> message, const sockaddr_in& peer);
    void deliverRow(const std::optional<PortRow>& row, const RMessageHead_Head& head, std::span<const uint8_t> message,
                    const sockaddr_in& peer);
    void postCopy(std::unique_ptr<platform::MessagePayload> payload);

    PeerLogin* loginOf(uint16_t component);
    std::optional<RHostLoginFacts> loginFacts(uint16_t requester);
    bool sendWhole(const sockaddr_in& to, const Bytes& datagram);
    bool sendTwoParts(const sockaddr_in& to, const RTwoPartReply& reply);
    void sendInfoAfterLogin(uint16_t port);
    int32_t sendLanguageTo(uint16_t receiver);

    // Clip-cursor thread.
    void clipCursorRound(bool clipping, bool centre);
    void expireLogins();
    void advanceLoginPush();
    void pushListsToBXOG();
    void moveCursorToWallCentre();
    void keepCursorOnWall();

    const TQFW_Environment env_;
    // Hooks whose owners come after the command port at start-up.
    std::mutex lateHooksMutex_;  // guards allViewerInfo_ and videoDeviceLogin_
    std::function<std::vector<uint8_t>(uint16_t requester)> allViewerInfo_;
    PortMessageHandler videoDeviceLogin_;
    CommandPortRows rows_;
    const CommandPortSettings settings_;
    platform::Log log_{"cmdport"};
    MissingHooks missing_{"cmdport"};
    Counters counters_;

    PeerLogin QFW_m;   // the local sub-controller
    PeerLogin BXOG_m;  // the control server
    // Rounds since the control server's login, up to pushAfterRounds; guarded
    // so that a login and the round deciding the push do not cross.
    std::mutex pushMutex_;
    uint8_t SendToBXOG_u8m = 0;
    std::mutex pushStepsMutex_;  // guards pushSteps_
    std::array<std::function<void()>, kLoginPushCount> pushSteps_;
    uint64_t clipRounds_ = 0;  // the clip-cursor thread's own

    ConditionSet acceptance_, roundConditions_, pushConditions_;
    std::optional<common::TRect> BoundsRect_SubControlor_rm;

    TClientSocket_UDP UDPClient_QFW_tm;
    TClientSocket_UDP UDPClient_BXOG_tm;
    TClientSocket_UDP UDPClient_MulticastRespond_tm;
    TServerSocket_UDP UDPServer_tm;
    TMulticastSocket_UDP MulticastSocket_UDP_tm;
    std::shared_ptr<ClipCursorLink> clipLink_;
    TThread_ClipCursor* Thread_ClipCursor_tm = nullptr;  // deletes itself once detached
};
