#pragma once
// The host's material depot: the folders MaterialFiles/Video, Image (each with
// Ext/ for thumbnails and information files) and Office beside the
// executable, their current file lists, and the transfers that consoles ask
// for over an accepted connection (the whole depot, chosen files, the file
// list, a copy into the depot). Requests may name only files that lie in the
// depot folder of their kind. One instance per process.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "host/core/depot/depot_copy_thread.h"
#include "host/core/depot/depot_kinds.h"
#include "host/core/depot/depot_lists.h"
#include "host/core/depot/depot_search_thread.h"
#include "host/core/depot/depot_send_thread.h"
#include "host/core/depot/depot_wire.h"
#include "host/core/start/worker_roster.h"

class TConnector_TCP;

class TMaterialDepotManager {
public:
    struct Settings {
        std::filesystem::path hostDir;  // the executable's folder
        // The longest a change can go unseen where folder watching fails.
        std::chrono::milliseconds rescanPeriod{6000};
    };
    struct Stats {
        uint64_t refusedPaths = 0;     // named a file outside its kind's depot folder
        uint64_t refusedRequests = 0;  // malformed file requests
    };

    // Creates the folders and starts the search thread.
    explicit TMaterialDepotManager(Settings settings);
    // Stops the search and every transfer (closing their connections), so no
    // worker touches a connector after this; the server must outlive it.
    ~TMaterialDepotManager();
    TMaterialDepotManager(const TMaterialDepotManager&) = delete;
    TMaterialDepotManager& operator=(const TMaterialDepotManager&) = delete;

    std::filesystem::path Path_Depot_s16p() const;  // created when missing
    // The file type's folder (2 to 4 share Office), created when missing; empty above 4.
    std::filesystem::path GetMaterialDepotPath(uint8_t FileType_u8i) const;
    depot::FileListPtr GetMaterialFileList(uint8_t FileType_u8i) const;  // nullptr above 4
    std::vector<uint64_t> GetFileSizeList(uint8_t FileType_u8i) const;
    uint64_t GetTotalFileSize() const;
    std::chrono::system_clock::time_point GetUpdateTime(uint8_t FileType_u8i) const;  // epoch: never
    void ReplaceMaterialFileList(uint8_t FileType_u8i, depot::FileList List);
    void ReplaceFileSizeList(uint8_t FileType_u8i, std::vector<uint64_t> List);

    // Whether the path, made canonical, lies inside the depot folder.
    bool IsDepotPath(const std::filesystem::path& Path_s16i) const;
    // Deletes a file of the type's folder and, for videos and pictures, its
    // companions; true also when some of them were missing, false for a path
    // outside the folder.
    bool DeleteMaterialFile(const std::filesystem::path& FileName_s16i, uint8_t FileType_u8i);

    // Each starts a worker that uses the connection alone until it is done.
    void SendMaterialDepot(TConnector_TCP& Connector_ti);
    void SendMaterialFiles(TConnector_TCP& Connector_ti, std::span<const uint8_t> MsgHead_pr);
    void SendMaterialFileList(TConnector_TCP& Connector_ti);  // on the calling thread
    void InDepot_MaterialFile(const std::filesystem::path& FileName_s16i, uint8_t FileType_u8i,
                              FDeliverMaterialFileEvent DeliverMaterialFileEvent_fi, TConnector_TCP& Connector_ti,
                              void* UserData_pi);

    Stats stats() const { return {refusedPaths_.load(), refusedRequests_.load()}; }

private:
    std::vector<depot::FileGroup> depotGroups(const std::array<depot::FileListPtr, depot::kFileTypeCount>& all) const;
    std::vector<depot::FileGroup> requestedGroups(const std::vector<depot::NamedEntry>& entries);
    void startSend(TConnector_TCP& connector, std::vector<depot::FileGroup> groups, uint64_t total);

    const Settings settings_;
    std::shared_ptr<WorkerRoster> roster_;
    std::shared_ptr<TThread_SearchMaterialFiles::Shared> shared_;
    std::atomic<uint64_t> refusedPaths_{0};
    std::atomic<uint64_t> refusedRequests_{0};
};
