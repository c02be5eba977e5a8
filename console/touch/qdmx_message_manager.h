#pragma once
// The touch console's one link to the control server of its wall PC: the
// login (kept in the last-login store when it changed), the ready message,
// a heartbeat every 2000 ms from its own thread, the re-login after a drop,
// the one send path of every command, and the receive side that cuts the
// server's stream into messages. A few messages are taken here; every other
// one goes to the main window as an owned copy.
//
// Threads: the heart thread (heartbeats and re-logins); the link's event
// thread, which runs HandleRead; the main thread, which logs in by hand and
// sends through SendDataToBXOG.
#include <QObject>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/net/tcp_client.h"
#include "common/base/title_record.h"
#include "console/touch/local_info.h"
#include "console/touch/touch_wire.h"
#include "platform/log.h"
#include "platform/secret_store.h"

class TLanguageManager;

namespace console::touch {

constexpr uint32_t kPoolSize = 8u * 1024 * 1024;
constexpr int32_t kLinkBufferSize = 1024 * 1024;
constexpr int32_t kConnectTimeoutMs = 4000;
constexpr uint32_t kReplyTimeoutMs = 4000;
constexpr uint32_t kSendTimeoutMs = 4000;
constexpr uint64_t kHeartEveryMs = 2000;
constexpr uint64_t kServiceEndTimeoutMs = 5000;
// Far above any reply the server writes; a larger head is a false one.
constexpr uint32_t kLoginReplyLimit = 64 * 1024;

// The messages posted to the main window.
constexpr int kMsgTouchHostMessage = 2124;  // payload the message's copy (std::vector<uint8_t>)
constexpr int kMsgTouchRelogin = 4524;
constexpr int kMsgTouchCaseCycling = 44051;
constexpr int kMsgTouchLanguage = 44052;
constexpr int kMsgTouchTitleChanged = 44049;  // to the title form
constexpr int kMsgTouchWallColour = 44055;    // the host took a wall colour (547, Kind 0)

class TQDMX_MessageManager {
public:
    struct Settings {
        QObject* mainForm = nullptr;
        // The last-login store; empty: Local.ifm beside the executable.
        std::filesystem::path storeFile;
        std::filesystem::path keyFile = platform::SecretStore::defaultKeyFile();
        // false: no heart thread; tests call HeartTick.
        bool heartThread = true;
    };

    explicit TQDMX_MessageManager(Settings settings);
    ~TQDMX_MessageManager();
    TQDMX_MessageManager(const TQDMX_MessageManager&) = delete;
    TQDMX_MessageManager& operator=(const TQDMX_MessageManager&) = delete;

    bool Login_BXOG(const std::string& Addr_s8i, uint16_t Port_u16i, std::u16string UserName_s16i,
                    std::u16string Password_s16i);
    bool LoginerReady_BXOG() { return sendReady(false); }
    void Heart_BXOG();
    bool Relogin_BXOG();
    // Size_u32i on success; -1 for no data, size 0, a message without the
    // sign, or a failed send.
    int32_t SendDataToBXOG(const void* Data_pu8i, uint32_t Size_u32i, bool Msg_b8i);
    // The link's read event.
    void HandleRead(TClientSocket_TCP& link);
    // One pass of the heart thread; false once it is to end.
    bool HeartTick();
    // Runs before every re-login: the live picture lets go of its link.
    void SetStopView(std::function<void()> stopView);
    void SetMainForm(QObject* form) { mainForm_ = form; }
    // Takes the host's language messages; made after the link.
    void SetLanguageManager(TLanguageManager* language) { language_ = language; }
    // The scroll-title form while it is open; the title notices go to it.
    void SetTitleForm(QObject* form) { titleForm_ = form; }
    // The splitter form; a new viewer colour from the host goes to it.
    void SetSplitForm(QObject* form) { splitForm_ = form; }
    // Takes the host's clock and weather reports (320, 330) on the link's
    // thread; empty: they are dropped.
    void SetClockWeatherSink(std::function<void(std::span<const uint8_t> message)> sink);
    // The host's titles as the last list left them.
    std::vector<common::RScrollTitle_Info> List_ScrollTitle_QDMX_tp() const;

    uint64_t LoginID_u64p() const { return LoginID_u64m; }
    bool Logined_b8p() const { return Logined_b8m; }
    bool LoginReady_b8p() const { return LoginReady_b8m; }
    uint8_t AppKind_u8p() const { return AppKind_u8m; }
    uint8_t DktKind_u8p() const { return DktKind_u8m; }
    uint8_t RegDevKind_u8p() const { return RegDevKind_u8m; }
    bool HideSplitLine_b8p() const { return HideSplitLine_b8m; }
    void SetHideSplitLine_b8p(bool v) { HideSplitLine_b8m = v; }
    bool CaseCycling_b8p() const { return CaseCycling_b8m; }
    uint8_t CaseCycleKind_u8p() const { return CaseCycleKind_u8m; }
    int32_t ViewerColor_n32p() const { return ViewerColor_n32m; }
    void SetViewerColor_n32p(int32_t v) { ViewerColor_n32m = v; }
    int32_t WallColor_n32p() const { return WallColor_n32m; }
    void SetWallColor_n32p(int32_t v) { WallColor_n32m = v; }
    // Version, executable, system, depot, web list, case list, cycle teams.
    static constexpr size_t kCaseListText = 5;
    std::u16string HostText(size_t index) const;
    RLocalInfo LocalInfo_rp() const;
    const std::filesystem::path& StoreFile() const { return storeFile_; }
    // The address and port of the control connection, for the short
    // connections beside it.
    std::string Address() const { return ClientSocket_Login_tm.Host_s8p(); }
    uint16_t Port() const { return ClientSocket_Login_tm.Port_u16p(); }
    TClientSocket_TCP& ClientSocket_Login_tp() { return ClientSocket_Login_tm; }

private:
    // The login exchange on the open socket; false with the socket closed.
    bool exchangeLogin(std::u16string_view user, std::u16string_view password);
    bool sendReady(bool keepLogin);
    void closeLink();
    void post(int message, std::vector<uint8_t> copy = {}, bool withCopy = false);
    void dispatch(std::span<const uint8_t> message);
    void compact();

    Settings settings_;
    platform::Log log_{"touch.link"};
    platform::SecretStore secrets_;
    std::filesystem::path storeFile_;
    std::atomic<QObject*> mainForm_;
    std::atomic<QObject*> titleForm_{nullptr};
    std::atomic<QObject*> splitForm_{nullptr};
    std::mutex clockWeatherLock_;
    std::function<void(std::span<const uint8_t>)> clockWeather_;
    std::atomic<TLanguageManager*> language_{nullptr};
    mutable std::mutex titlesLock_;
    std::vector<common::RScrollTitle_Info> List_ScrollTitle_QDMX_tm;
    mutable std::mutex infoLock_;
    RLocalInfo LocalInfo_rm;
    bool storeNeedsRewrite_ = false;
    TClientSocket_TCP ClientSocket_Login_tm;
    std::atomic<uint64_t> LoginID_u64m{0};
    std::atomic<bool> Logined_b8m{false};
    std::atomic<bool> LoginReady_b8m{false};
    std::atomic<uint8_t> AppKind_u8m{0}, DktKind_u8m{0}, RegDevKind_u8m{0}, CaseCycleKind_u8m{0};
    std::atomic<bool> HideSplitLine_b8m{false}, CaseCycling_b8m{false};
    std::atomic<int32_t> ViewerColor_n32m{0};
    std::atomic<int32_t> WallColor_n32m;
    std::array<std::u16string, 7> texts_;
    std::mutex stopViewLock_;
    std::function<void()> stopView_;
    struct RSockRecBuffer {
        uint32_t Offset_u32 = 0;
        uint32_t Size_u32 = 0;
        uint32_t PoolLen_u32 = 0;
        std::vector<uint8_t> Data_pu8;
    } SockRecBuffer_rm;
    std::mutex heartLock_;
    std::atomic<bool> heartRunning_{false};
    std::atomic<bool> exchanging_{false};
    std::atomic<bool> serviceRunning_{false};
    bool closeAndWaitForService();
    void startService();
    std::jthread Thread_HeartQDMX_tm;
    void startHeart();
};

}  // namespace console::touch
