#pragma once
// Sends depot files over one accepted connection, which it uses alone while it
// runs: an optional u64 total, then per file its head, name and bytes, group
// after group, and an end mark. A failed send closes the connection (the peer
// could not tell where the stream broke) and ends without an end mark.
#include <cstdint>
#include <memory>
#include <vector>

#include "common/base/tthread.h"
#include "host/core/depot/depot_lists.h"
#include "host/core/start/worker_roster.h"

class TConnector_TCP;

namespace depot {
struct FileGroup {
    uint8_t kind;  // transfer kind 0..8
    FileList paths;
};
}  // namespace depot

class TThread_SendMaterialFiles : public TThread {
public:
    // Started through startWorker with the connection. TotalSize_n64i 0: no total is sent.
    TThread_SendMaterialFiles(std::shared_ptr<WorkerRoster> roster, TConnector_TCP& Connector_ti,
                              std::vector<depot::FileGroup> List_FileLists_ti, uint64_t TotalSize_n64i, bool& started);

protected:
    void Execute() override;

private:
    bool sendAll();
    enum class FileSent { Sent, Skipped, Failed };
    FileSent sendFile(const std::filesystem::path& path, uint8_t kind);

    std::shared_ptr<WorkerRoster> roster_;
    TConnector_TCP& Connector_tm;
    std::vector<depot::FileGroup> List_FileLists_tm;
    const uint64_t TotalSize_n64m;
    std::vector<uint8_t> SendData_pu8m;  // allocated by the run
};
