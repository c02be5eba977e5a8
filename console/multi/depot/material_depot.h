#pragma once
// The console's picture of every host's material depot: per host the five
// lists of depot files (video, image, PowerPoint, Word, Excel) with the time
// each last changed, the local folders of the files and thumbnails fetched
// from the host, and the exchanges of the host's file service (list,
// download, upload, host-side copy, delete).
//
// One lock guards every record's lists; readers get copies. A removed host's
// record stays alive for a minute, so a thread that still holds it finishes
// with it; threads hold records by shared reference. Each record has a
// thumbnail fetcher that asks, once a second while its host is logged in,
// for the thumbnails the local folders lack.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "console/multi/depot/depot_service.h"
#include "console/multi/zrpw_info.h"
#include "host/core/depot/depot_kinds.h"
#include "platform/log.h"

namespace console {

class TZRPWManager;

using DepotList = std::vector<std::u16string>;
using DepotTime = std::chrono::system_clock::time_point;  // the epoch: never changed

struct RZRPW_MaterialDepotInfo {
    PZRPWInfo ZRPWInfo_pr;  // empty once the host was removed
    uint64_t RemovedID_u64 = 0;
    // Guarded by the manager's list lock.
    std::array<DepotList, depot::kFileTypeCount> Lists;
    std::array<DepotTime, depot::kFileTypeCount> UpdateTimes{};
    bool Freeing_b8 = false;
    std::chrono::steady_clock::time_point RemovedAt;
    // One thumbnail fetch at a time: two would write the same temporary files.
    std::mutex FetchLock;
};
using PMaterialDepotInfo = std::shared_ptr<RZRPW_MaterialDepotInfo>;

class TMaterialDepotManager {
public:
    struct Settings {
        std::filesystem::path programDir;  // holds MaterialFiles/
        uint16_t sender = 30019;
        // The touch console keeps one host's files without a host folder.
        bool hostFolders = true;
        std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
        std::chrono::seconds keepRemoved{60};
        std::chrono::milliseconds idleTimeout{20000};
        // 0: no thread of its own; the caller steps FreeStep or FetchThumbnails.
        std::chrono::milliseconds freeTick{1000};
        std::chrono::milliseconds fetchPeriod{1000};
    };

    // One record per host of the host list, in list order.
    TMaterialDepotManager(TZRPWManager& hosts, Settings settings);
    ~TMaterialDepotManager();
    TMaterialDepotManager(const TMaterialDepotManager&) = delete;
    TMaterialDepotManager& operator=(const TMaterialDepotManager&) = delete;

    void AddMaterialDepotInfo(const PZRPWInfo& host);     // a host already kept is ignored
    void DeleteMaterialDepotInfo(const PZRPWInfo& host);  // its record lives keepRemoved longer
    // Frees the removed records whose time is up; the free thread's step.
    void FreeStep();
    // The host's record (also while it waits to be freed), or none.
    PMaterialDepotInfo MaterialDepotInfo(const PZRPWInfo& host) const;
    // A copy of a record's list, for a thread that holds the record.
    DepotList CopyList(const RZRPW_MaterialDepotInfo& record, uint8_t fileType) const;

    // <program dir>/MaterialFiles/<host id>/Video|Image|Office/; empty for
    // host id 0 or a type above 4.
    std::filesystem::path GetMaterialDepotPath(uint64_t hostId, uint8_t fileType) const;
    std::filesystem::path GetMaterialDepotPath_Logined(uint64_t loginId, uint8_t fileType) const;
    // Where files of a transfer kind (0..8) live locally: thumbnails in Ext/.
    std::filesystem::path LocalFolderOfKind(uint64_t hostId, uint8_t kind) const;
    // The host's own folder of the type from its depot path, in the host's
    // separator, ending in one; empty unless the host is logged in.
    std::u16string GetZRPWMaterialDepotPath(uint64_t hostId, uint8_t fileType) const;

    std::optional<DepotList> GetMaterialFileList(uint64_t hostId, uint8_t fileType) const;
    void SetMaterialFileList(uint64_t hostId, uint8_t fileType, DepotList list);
    DepotTime GetUpdateTime(uint64_t hostId, uint8_t fileType) const;
    void Clear_MaterialDepot_Local(uint64_t hostId);
    // Installs the entries of a list body (file-list layout) of that type for
    // the logged-in host with the login id; data empty installs an empty list.
    void DecodeFileListData(uint64_t loginId, uint8_t fileType, uint32_t count, std::span<const uint8_t> data);
    // A 210 list the host pushed on its control link (the whole message).
    void OnPushedFileList(const PZRPWInfo& host, std::span<const uint8_t> message);
    // Every file in the host's local Ext/ folders of video and image.
    std::vector<std::filesystem::path> GetAllExtFile(uint64_t hostId) const;
    // Whether the path lies under <program dir>/MaterialFiles/ (canonically).
    bool IsDepotPath(const std::filesystem::path& path) const;

    // The file service; each fails at once unless the host is logged in with its link open.
    bool GetZRPWMaterialList(const PZRPWInfo& host, std::vector<DepotEntry>& out) const;
    DownloadResult Download_ZRPWMaterialDepotFiles(const PZRPWInfo& host, std::span<const DepotEntry> entries,
                                                   const std::function<void()>& progress = {}) const;
    bool InDepot_ClientMaterialFile(const PZRPWInfo& host, const std::filesystem::path& file, uint8_t fileType,
                                    const FDeliverMaterialFileEvent& event, void* userData) const;
    bool InDepot_ZRPWMaterialFile(const PZRPWInfo& host, std::u16string_view hostPath, uint8_t fileType,
                                  const FDeliverMaterialFileEvent& event, void* userData) const;
    bool Delete_ZRPWMaterialFile(const PZRPWInfo& host, std::u16string_view name, uint8_t fileType) const;

    // (done, total) of the thumbnails and information files of one fetch.
    using FetchProgress = std::function<void(size_t done, size_t total)>;
    // After a login: the whole list sorted into the five lists, the missing
    // thumbnails fetched. A failed fetch changes nothing; an empty depot
    // clears the local lists. False when the list fetch failed.
    bool Download_MaterialDepotInfo(const PZRPWInfo& host, const FetchProgress& progress = {});
    // The thumbnails of the host's video and image lists missing locally.
    std::vector<DepotEntry> MissingThumbnails(const PZRPWInfo& host) const;
    // One round of the thumbnail fetcher.
    void FetchThumbnails(const PZRPWInfo& host, const FetchProgress& progress = {}) const;

private:
    struct Entry;
    std::optional<DepotLink> linkOf(const PZRPWInfo& host) const;
    uint64_t hostIdOf(const PZRPWInfo& host) const;
    PMaterialDepotInfo recordOf(uint64_t hostId) const;  // live records only
    void startFetcher(Entry& entry);
    std::vector<DepotEntry> missingThumbnails(uint64_t hostId, const RZRPW_MaterialDepotInfo& record,
                                              const PZRPWInfo& host) const;

    TZRPWManager& hosts_;
    Settings settings_;
    platform::Log log_{"console.depot"};

    mutable std::mutex CS_tm;      // the lists and times of every record
    mutable std::mutex InfoCS_tm;  // the record lists
    std::vector<std::unique_ptr<Entry>> List_ZRPWMaterialDepot_tm;
    std::vector<std::unique_ptr<Entry>> freeing_;

    std::mutex freeLock_;
    std::condition_variable_any freeWake_;
    std::jthread Thread_FreeMaterialDepotInfo_tm;
};

}  // namespace console
