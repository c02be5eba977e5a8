#pragma once
// The wall's scrolling titles: kept in System/STS/Sts.ifm (copy Sts.bk),
// shown and hidden through tickerband on 127.0.0.1:60668, reported whole to
// the control server (211) after every change. A watchdog thread keeps
// tickerband running while the host's window exists.
//
// Every operation runs on the main thread, except Do_TitleChange_ToBXOG,
// which the command port's login push calls from its own thread: the list
// lives under mutex_ for it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "common/base/missing_hooks.h"
#include "common/base/title_record.h"
#include "common/net/udp_client.h"
#include "host/contents/player_launcher.h"
#include "platform/log.h"

namespace contents {

struct ScrollTitlerStats {
    uint64_t filesSetAside = 0;   // title files renamed to .bad
    uint64_t recordsDropped = 0;  // records of a file that were not whole
    uint64_t tickerStarts = 0;
};

class TScrollTitler {
public:
    struct Settings {
        std::filesystem::path systemDir;  // the host's System folder; the files lie in STS/
        uint16_t tickerPort = common::kTickerPort;
        bool watchTicker = true;          // false: no watchdog thread (tests of the list)
        std::chrono::milliseconds pollInterval{1000};  // the presence poll
        std::chrono::milliseconds exitPoll{100};       // how soon a crashed tickerband is seen
    };
    struct Links {
        // SendDataToBXOG with the message flag: nothing goes out while logged out.
        std::function<int32_t(std::span<const uint8_t>)> sendToBXOG;
        std::function<bool()> controlServerLoggedIn;
        // $AC10 to the operator panel: the in-use marks changed.
        std::function<void()> titlesChanged;
        // Starts tickerband (from the watchdog thread).
        std::function<RStartedChild()> startTicker;
        // Whether the host's window and tickerband's window exist.
        std::function<bool()> hostPresent;
        std::function<bool()> tickerPresent;
    };

    TScrollTitler(Settings settings, Links links);
    // Stops the watchdog (within one exit poll); tickerband ends itself once
    // the host is gone.
    ~TScrollTitler();
    TScrollTitler(const TScrollTitler&) = delete;
    TScrollTitler& operator=(const TScrollTitler&) = delete;

    using Info = common::RScrollTitle_Info;

    bool Add_Title(const Info& title);
    bool Delete_Title(uint32_t id);
    bool Modify_Title(const Info& title);
    std::optional<Info> GetScrollTitle_Copy(uint32_t id) const;
    static Info CopyScrollTitle(const Info& title) { return title; }
    // 0 when both exist and agree in everything shown (name and Used_b8 aside); else 1.
    static int CompareTitle(const Info* a, const Info* b);
    bool TitleScrolling() const;
    std::vector<Info> List_Titles_tp() const;
    std::chrono::system_clock::time_point UpdateTime_ScrollTitleInfo_f64p() const;
    // The ids of the titles shown, in list order: what a wall state records.
    std::vector<uint32_t> TitleIdsInUse() const;

    void Save_TitleList();

    void CreateAllTitle_ToControler();
    void CreateTitle_ToControler(uint32_t id);
    void ModifyTitle_ToControler(uint32_t id);
    void CloseTitle_ToControler(uint32_t id);
    void CloseAllTitle();
    void BringTitleToFront_ToControler();
    // Shows a case's titles (ids in case order); no ids close them all.
    void CreateTitle_PreviewCycle_ToControler(const std::vector<uint32_t>& ids);

    std::vector<uint8_t> EncodeTitles(bool messageHead) const;
    static std::optional<Info> DecodeTitleInfo(std::span<const uint8_t> data);
    void Do_TitleChange_ToBXOG();

    std::filesystem::path titleFile() const;
    std::filesystem::path copyFile() const;
    ScrollTitlerStats stats() const;
    // The tickerband the watchdog started last (empty when none runs).
    RStartedChild ticker() const;

private:
    enum class FileCheck { Missing, Unreadable, Bad, Good };
    void load();
    FileCheck readTitleFile(const std::filesystem::path& file, std::vector<Info>& titles);
    void setAside(const std::filesystem::path& file);
    void stampAndSave();  // with mutex_ held by the caller's scope ended
    void send(std::span<const uint8_t> datagram);
    void sendTitle(uint16_t subType, uint32_t id);
    void changed();
    void watch();
    // False when tickerband was due but did not start.
    bool watchRound();

    const Settings settings_;
    const Links links_;
    platform::Log log_{"titles"};
    MissingHooks unwired_{"titles"};
    TClientSocket_UDP socket_;

    mutable std::mutex mutex_;  // guards list_, updateTime_, stats_ and ticker_
    std::vector<Info> list_;
    std::chrono::system_clock::time_point updateTime_{};
    ScrollTitlerStats stats_;
    RStartedChild ticker_;

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stop_ = false;  // under stopMutex_
    std::thread watchdog_;
};

}  // namespace contents
