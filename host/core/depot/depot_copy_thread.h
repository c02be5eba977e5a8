#pragma once
// Copies a file of the wall PC into the depot while telling the peer how far
// it got: the source's u64 size, then a u32 per block copied. Only a regular
// file outside /proc, /sys and /dev is read (else kCopySourceUnreadable), and
// only when the depot's file system has the room (else kCopyTempNotCreated).
// The copy goes to "<destination>.temp" and becomes the depot file only when
// whole; a copy that fails leaves no ".temp" behind and never replaces an
// existing depot file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/base/tthread.h"
#include "host/core/start/worker_roster.h"
#include "platform/plain_file.h"

class TConnector_TCP;

// Progress: (source size, bytes of the block just copied); the end: (source
// size, 0); a failure: (-1, one of the codes below). Called on the copying thread.
using FDeliverMaterialFileEvent = std::function<void(int64_t TotalSize, int64_t DeliverSize, void* UserData)>;

enum ECopyResult : int64_t {
    kCopyNoDepotFolder = -100,
    kCopySourceIsDepotFile = -101,
    kCopySourceUnreadable = -102,
    kCopySourceEmpty = -103,
    kCopyTempNotCreated = -104,
    kCopyIncomplete = -105,  // also: the destination exists, or the copy could not take its name
};

class TTHread_InDepotMaterialFile : public TThread {
public:
    // Started through startWorker with the connection. DepotFolder_i: the
    // kind's depot folder (empty: the kind has none).
    TTHread_InDepotMaterialFile(std::shared_ptr<WorkerRoster> roster, std::filesystem::path FileName_s16i,
                                std::filesystem::path DepotFolder_i, FDeliverMaterialFileEvent DeliverMaterialFileEvent_fi,
                                TConnector_TCP& Connector_ti, void* UserData_pi, bool& started);

protected:
    void Execute() override;

private:
    std::optional<int64_t> copy();  // nullopt: nothing to report
    void report(int64_t total, int64_t delivered);

    std::shared_ptr<WorkerRoster> roster_;
    const std::filesystem::path FileName_s16m;
    const std::filesystem::path DepotFolder_m;
    FDeliverMaterialFileEvent DeliverMaterialFileEvent_fm;
    TConnector_TCP& Connector_tm;
    void* UserData_pm;
    std::vector<uint8_t> DataBuf_pu8m;  // allocated by the run
};
