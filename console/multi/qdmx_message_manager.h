#pragma once
// The console's links to the control server of every listed host: a heart
// thread that picks hosts needing a login (with fixed back-offs) and starts
// one login thread per picked host, heartbeats on every ready link, the one
// send path of every console command, power commands, and the dispatcher
// that cuts each ready link's byte stream into the host's messages.
//
// Threads: the heart thread; one login thread per record at a time (its
// Logining_b8 keeps the picker off); after the ready message the link's own
// event thread, which runs HandleHostRead and, once, Logout on close; the
// main thread, which sends through SendDataToBXOG.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "console/multi/zrpw_manager.h"
#include "platform/log.h"

class TClientSocket_TCP;

namespace console {

// The payload of 2124: the whole message and the host it came from.
struct RHostMessage {
    std::vector<uint8_t> Data;
    PZRPWInfo Host;
};

constexpr uint32_t kHostBufferSize = 4u * 1024 * 1024;
constexpr int32_t kLinkBufferSize = 1024 * 1024;
constexpr uint32_t kLinkSendTimeoutMs = 4000;
constexpr uint64_t kRetryAfterFailureMs = 3000;
constexpr uint64_t kRetryAfterSilentDropMs = 5000;
constexpr uint64_t kHeartbeatEveryMs = 3000;

class TQDMX_MessageManager {
public:
    struct Settings {
        // false: no heart thread; tests step the picker and passes themselves.
        bool heartThread = true;
    };

    TQDMX_MessageManager(TZRPWManager& hosts, Settings settings);
    explicit TQDMX_MessageManager(TZRPWManager& hosts) : TQDMX_MessageManager(hosts, Settings{}) {}
    ~TQDMX_MessageManager();
    TQDMX_MessageManager(const TQDMX_MessageManager&) = delete;
    TQDMX_MessageManager& operator=(const TQDMX_MessageManager&) = delete;

    // The main form says it has been shown once; login threads hand their
    // logins over only after that.
    void SetMainFormShown() { MainFormShown_b8m = true; }

    int Login_BXOG(const PZRPWInfo& record);
    bool LoginerReady_BXOG(const PZRPWInfo& record);
    void Logout(const PZRPWInfo& record);
    void LoginHeart_BXOG(const PZRPWInfo& record);
    // Size_u32i on success; -1 for a missing or logged-out record, no link,
    // no data, size 0, a message (Msg_b8i) without the sign, or a failed send.
    int64_t SendDataToBXOG(const PZRPWInfo& record, const void* Data_pu8i, uint32_t Size_u32i, bool Msg_b8i);
    // The magic packet to the broadcast address of the adapter that shares
    // the host's network (a host on this PC: of this PC's first address);
    // false without a MAC or such an adapter. Logged in or not.
    bool WakeonLan_ZRPW(const PZRPWInfo& record);
    bool ShutdownZRPW(const PZRPWInfo& record);
    bool StartupZRPW_Screen(const PZRPWInfo& record);
    bool ShutdownZRPW_Screen(const PZRPWInfo& record);

    // The fetches after a login, each on a connection of its own; nothing
    // unless the record is logged in with an open link. The split templates
    // only while the local file is missing; the logo's local file is
    // deleted first in every case.
    void Download_ViewerSplitsTemplate(const PZRPWInfo& record);
    void Download_LogoImage(const PZRPWInfo& record);
    // The depot list's fetch after each login, given by the material depot
    // manager once it exists (before that, none runs); empty: none again.
    using DepotFetch = std::function<void(const PZRPWInfo&)>;
    void SetDepotFetch(DepotFetch fetch);
    // Where the clock's (320) and weather panel's (330) reports go, on the
    // link's thread; empty: nowhere (the default).
    using ClockWeatherSink = std::function<void(const PZRPWInfo&, std::span<const uint8_t> message)>;
    void SetClockWeatherSink(ClockWeatherSink sink);
    // The case pictures' fetch after each login, between the depot's and the
    // logo's, given once the case picture set exists; empty: none again.
    void SetCaseImageFetch(DepotFetch fetch);

    // The link's read event: frames the bytes waiting on the link and
    // dispatches every whole message.
    void HandleHostRead(const PZRPWInfo& record, TClientSocket_TCP& link);

    // One walk of the picker: the record it marks for a login, or none.
    PZRPWInfo PickHostToLogin();
    // One heartbeat pass over the host list.
    void HeartbeatPass();
    // Runs one login thread's body for the record on the caller's thread
    // (the heart thread starts it on a thread of its own). True when it
    // posted a failure, whose handler clears Logining_b8.
    bool RunLogin(const PZRPWInfo& record, std::stop_token stop = {});

private:
    struct Guard;
    void heartLoop(std::stop_token stop);
    void startLoginThread(PZRPWInfo record);
    // The work-area query and the fetches after a login (login thread).
    void afterLogin(const PZRPWInfo& record);
    void bindLink(const PZRPWInfo& record, TClientSocket_TCP& link);
    void postLoginResult(const PZRPWInfo& record, int result);
    void postHostMessage(const PZRPWInfo& record, std::span<const uint8_t> message);
    void dispatch(const PZRPWInfo& record, std::span<const uint8_t> message);
    void storeReply(RZRPWInfo& record, const struct LoginReply& reply);
    bool sendCommand(const PZRPWInfo& record, uint8_t kind, uint16_t subType);

    TZRPWManager& hosts_;
    Settings settings_;
    platform::Log log_{"console.links"};
    const std::vector<uint8_t> MsgHead_rm;
    std::atomic<bool> MainFormShown_b8m{false};
    // Link events reach the manager through this, and never after it went.
    std::shared_ptr<Guard> guard_;
    std::atomic<std::shared_ptr<const DepotFetch>> depotFetch_;
    std::atomic<std::shared_ptr<const ClockWeatherSink>> clockWeather_;
    std::atomic<std::shared_ptr<const DepotFetch>> caseImageFetch_;

    struct LoginThread {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    std::mutex threadsLock_;
    std::list<LoginThread> loginThreads_;
    std::jthread Thread_HeartQDMX_tm;
};

}  // namespace console
