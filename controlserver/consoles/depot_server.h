#pragma once
// The wall PC's material depot as the control server serves it to the
// consoles: the host's own depot (its folders under the host's folder, its
// search thread, lists and send workers) with the control server's wire on
// top: the list messages (sub type 210), the file download (sub type 221
// head, then the 16-byte file heads) and the whole-depot download. Every
// request may name only files that lie, on the canonical path, in the
// depot folder of their kind.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "host/core/depot/depot_kinds.h"
#include "host/core/depot/depot_lists.h"
#include "host/core/depot/material_depot_manager.h"
#include "host/core/start/worker_roster.h"

class TConnector_TCP;

namespace controlserver {

class TMaterialDepotManager {
public:
    struct Settings {
        std::filesystem::path hostDir;  // the host executable's folder
        std::chrono::milliseconds rescanPeriod{6000};
    };
    struct Stats {
        uint64_t refusedPaths = 0;     // named a file outside its kind's folder
        uint64_t refusedRequests = 0;  // malformed requests
    };

    explicit TMaterialDepotManager(Settings settings);
    // Stops every transfer (closing its connection) and the search.
    ~TMaterialDepotManager();
    TMaterialDepotManager(const TMaterialDepotManager&) = delete;
    TMaterialDepotManager& operator=(const TMaterialDepotManager&) = delete;

    // The file type's folder, created when missing; empty for a type above 4.
    std::filesystem::path GetMaterialDepotPath(uint8_t FileType_u8i) const;
    depot::FileListPtr GetMaterialFileList(uint8_t FileType_u8i) const;  // nullptr above 4
    std::chrono::system_clock::time_point GetUpdateTime(uint8_t FileType_u8i) const;
    uint64_t GetTotalFileSize() const;
    bool IsDepotPath(const std::filesystem::path& Path_s16i) const;
    // False for a path outside the type's folder or a type above 4.
    bool DeleteMaterialFile(const std::filesystem::path& FileName_s16i, uint8_t FileType_u8i);

    // 2209: the u64 total, then every depot file; an empty depot closes the connection.
    void SendMaterialDepot(TConnector_TCP& Connector_ti);
    // 2210: the 221 head with the number of files, then those files. A
    // malformed request closes the connection; paths outside the depot are
    // left out (and counted).
    void SendMaterialFiles(TConnector_TCP& Connector_ti, std::span<const uint8_t> MsgHead_pr);
    // 2211: one 210 message of every file of types 0..4; false when it did not go out.
    bool SendMaterialFileList(TConnector_TCP& Connector_ti);
    // The 210 message of one type for the pushes, and the time of that list;
    // empty for a type above 4.
    std::vector<uint8_t> EncodeFileListData_ToTouchconsole(uint8_t FileType_u8i,
                                                           std::chrono::system_clock::time_point& UpdateTime) const;

    // 2300: copies a file of the wall PC into the type's depot folder while
    // the connection gets the i64 total and an i32 per block copied. A type
    // above 4, a source that is not a regular file of that type's endings
    // under the folders consoles browse, or one inside the depot copies
    // nothing; the first two close the connection.
    void InDepot_MaterialFile(const std::filesystem::path& FileName_s16i, uint8_t FileType_u8i,
                              TConnector_TCP& Connector_ti);

    Stats stats() const;

private:
    std::vector<depot::FileGroup> requestedGroups(const std::vector<depot::NamedEntry>& entries, size_t& files);

    const depot::DepotFolders folders_;
    ::TMaterialDepotManager host_;
    std::shared_ptr<WorkerRoster> roster_;
    std::atomic<uint64_t> refusedPaths_{0};
    std::atomic<uint64_t> refusedRequests_{0};
};

// The list message: head (version 18, main type 1, sub type 210, sender
// 30014, receiver 30015, Kind = kind, Value_n32 = count), then per entry u8
// file type, u8 0, u16 byte length and the UTF-16 path with its NUL.
std::vector<uint8_t> fileListMessage(const std::vector<depot::NamedEntry>& entries, uint8_t kind);

}  // namespace controlserver
