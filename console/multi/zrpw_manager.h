#pragma once
// The console's one list of display hosts: the hosts the operator manages
// (kept in System/XKLM/xklm.ifm), the hosts that answer the discovery
// beacon, the current host, and per host the pushed lists and scroll titles.
//
// One lock guards both lists, every record's caches and titles; readers get
// copies or shared references, never a pointer into a list. The discovery
// answers arrive on the multicast socket's thread, the timer runs on the
// thread that made the manager (the main thread), the caches and titles are
// fed by the link threads.
#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/title_record.h"
#include "console/multi/zrpw_info.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/secret_store.h"

class TMulticastSocket_UDP;

namespace console {

constexpr size_t kDiscoveryAnswerSize = 56;
constexpr size_t kDiscoveryBeaconSize = 24;
constexpr size_t kDiscoveryAgeAt = 12;
constexpr uint8_t kDiscoveryAgeLimit = 10;  // ticks without an answer an entry survives
using DiscoveryAnswer = std::array<uint8_t, kDiscoveryAnswerSize>;

class TZRPWManager {
public:
    struct Settings {
        std::filesystem::path programDir;  // holds System/
        std::filesystem::path keyFile = platform::SecretStore::defaultKeyFile();
        QObject* mainForm = nullptr;  // takes 2126, 2127 and 44049 (or given later)
        uint64_t localId = 0;         // the console's, carried by the beacon
        // The account every host is logged in with; a saved host naming
        // another is given this one as the list is read.
        std::u16string userName = u"admin";
        bool discovery = true;
        std::string discoveryGroup = "228.228.228.218";
        uint16_t discoveryPort = 54345;
        // 0: no timer of its own; the caller steps OnUpdateTimer.
        std::chrono::milliseconds tick{1000};
    };
    struct Stats {
        uint64_t AnswersTaken = 0;
        uint64_t AnswersIgnored = 0;
        uint64_t BeaconsSent = 0;
    };

    explicit TZRPWManager(Settings settings);
    ~TZRPWManager();
    TZRPWManager(const TZRPWManager&) = delete;
    TZRPWManager& operator=(const TZRPWManager&) = delete;

    // The host's work area and whether its limit is shown, asked on a
    // connection of its own for a logged-in record with an open link; a
    // failure changes nothing.
    void UpdateZRPWWorkArea(const PZRPWInfo& record);

    // The host list file.
    void Refresh();
    bool Save();
    bool Save(std::span<const PZRPWInfo> list);
    const std::filesystem::path& FileName() const { return file_; }
    // The main form is made after the manager; it gives itself here (main
    // thread, before any link thread runs; nullptr before it goes).
    void SetMainForm(QObject* form) { mainForm_ = form; }
    QObject* MainForm() const { return mainForm_.load(); }
    // For the link threads that write a record's strings and head: the lock
    // every reader of them (the file's save among them) takes.
    std::unique_lock<std::mutex> LockRecords() const { return std::unique_lock(CS_tm); }

    // False (nothing changes, nothing saved) for a non-zero id already listed.
    bool AddZRPW(PZRPWInfo record);
    void DelZRPW_ByID(uint64_t ID);     // id 0 is ignored
    void DelZRPW_ByIndex(int32_t Index);  // out of range is ignored

    PZRPWInfo GetZRPWInfo(int32_t Index) const;
    PZRPWInfo GetZRPWInfo(std::u16string_view Addr) const;
    PZRPWInfo GetZRPW(uint64_t ID) const;
    PZRPWInfo GetLoginedZRPW(uint64_t LoginID) const;
    std::vector<PZRPWInfo> List_ZRPWInfo_tp() const;
    std::vector<DiscoveryAnswer> List_OnlineInfo_tp() const;

    PZRPWInfo ZRPWInfo_Current_prp() const;
    // Posts 2126 and 2127 to the main form.
    void SetZRPWInfo_Current_prp(PZRPWInfo record);

    // <program dir>/System/<id in decimal>/
    std::filesystem::path GetSystemPath(uint64_t ID) const;
    // The console's copy of the host's split templates, in VST/ below its system path.
    std::filesystem::path GetSplitTemplatesFile(uint64_t ID) const;

    // Keeps a copy of exactly Size bytes of a pushed list of a kind the
    // console caches; anything else, or a Size past the data, is ignored.
    void UpdateMsgData(RZRPWInfo& record, std::span<const uint8_t> message);
    std::optional<std::vector<uint8_t>> Get_MsgData(uint16_t SubType, uint64_t HostID) const;

    // The host's scroll titles: the 211 list decoded record by record within
    // the message's body, then merged by id (posting 44049 for what changed).
    static std::vector<common::RScrollTitle_Info> DecodeScrollTitlesData(std::span<const uint8_t> body,
                                                                        uint32_t count);
    static int CompareTitle(const common::RScrollTitle_Info& a, const common::RScrollTitle_Info& b);
    void UpdateScrollTitles(RZRPWInfo& record, std::vector<common::RScrollTitle_Info> list);
    std::vector<common::RScrollTitle_Info> ScrollTitles(const RZRPWInfo& record) const;
    // The console's own edits of a host's titles, ahead of the host's next
    // list: added at the end, replaced or dropped by id (false: no such id).
    void AddTitle(RZRPWInfo& record, common::RScrollTitle_Info title);
    bool ModifyTitle(RZRPWInfo& record, const common::RScrollTitle_Info& title);
    bool DelTitle(RZRPWInfo& record, uint32_t id);

    // One step of the 1000 ms timer: the beacon every third tick, then the
    // discovered hosts age.
    void OnUpdateTimer();
    bool DiscoveryActive() const;
    Stats GetStats() const;

private:
    void openDiscovery();
    void onAnswer(const uint8_t* data, uint32_t size);
    void sendBeacon();
    bool saveLocked(std::span<const PZRPWInfo> list);
    void quarantine();
    void keepCutCopy(size_t kept);
    void openPasswords(std::vector<PZRPWInfo>& hosts);
    const platform::SecretStore& secrets();
    void renumberLocked();
    void post(int message, int64_t wParam, int64_t lParam, std::unique_ptr<platform::MessagePayload> payload = {});
    // The user every host is logged in with.
    const std::u16string& requiredUserName() const { return settings_.userName; }

    Settings settings_;
    std::atomic<QObject*> mainForm_;
    std::filesystem::path file_;
    platform::Log log_{"console.hosts"};

    mutable std::mutex CS_tm;  // guards everything below but the socket and timer
    std::vector<PZRPWInfo> List_ZRPWInfo_tm;
    std::vector<DiscoveryAnswer> List_OnlineInfo_tm;
    PZRPWInfo ZRPWInfo_Current_prm;
    std::optional<platform::SecretStore> secrets_;
    Stats stats_;

    uint8_t TimeCount_u8m = 0;  // main thread only
    std::unique_ptr<TMulticastSocket_UDP> MulticastSocket_UDP_tm;
    std::unique_ptr<QTimer> UpdateTimer_tm;
};

}  // namespace console
