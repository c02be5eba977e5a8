#pragma once
// Sends one file of the wall PC on a console's connection: split templates,
// the language library, case pictures and the like. With a message head the
// content follows a 24-byte head of main type 1, sub type 222 (Size = file
// size + 24); a file that is missing or does not open is answered with a
// bare u32 -1. A failed piece closes the connection.
//
// Files that a console names itself must lie, on the canonical path, inside
// the depot or the case-picture folder: SendConfined refuses anything else.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/base/tthread.h"
#include "host/core/start/worker_roster.h"

class TConnector_TCP;

namespace controlserver {

// The file requested, made canonical, when it lies below one of the folders
// (compared component by component, so "/a/bc" is not inside "/a/b").
std::optional<std::filesystem::path> fileInsideFolders(const std::filesystem::path& requested,
                                                       const std::vector<std::filesystem::path>& folders);

constexpr int32_t kConsoleFileBlockBytes = 393216;

class TThread_SendFile : public TThread {
public:
    using Done = std::function<void(bool success)>;
    // Started through startWorker.
    TThread_SendFile(std::shared_ptr<WorkerRoster> roster, std::filesystem::path FileName_s16i,
                     TConnector_TCP& Connector_ti, bool WidthMsgHead_b8i, uint16_t Recevier_e16i,
                     int32_t BufferLength_n32i, Done done, bool& started);

protected:
    void Execute() override;

private:
    bool sendAll();
    bool refuse();

    std::shared_ptr<WorkerRoster> roster_;
    const std::filesystem::path FileName_s16m;
    TConnector_TCP& Connector_tm;
    const bool WidthMsgHead_b8m;
    const uint16_t Recevier_e16m;
    const int32_t BufferLength_n32m;
    Done done_;
    bool Success_b8m = false;
};

// The owner of the file sends: stops them (closing their connections) when it goes.
class FileSendService {
public:
    // The folders a console may name files in: the host's depot and case pictures.
    explicit FileSendService(const std::filesystem::path& hostDir);
    ~FileSendService();
    FileSendService(const FileSendService&) = delete;
    FileSendService& operator=(const FileSendService&) = delete;

    // A file the server chose (2202, 2207, 2213); false when the send did not start.
    bool Send(TConnector_TCP& connector, const std::filesystem::path& file, uint16_t receiver,
              TThread_SendFile::Done done = {});
    // A file the console named (2212): refused, with nothing sent, outside the allowed folders.
    bool SendConfined(TConnector_TCP& connector, const std::filesystem::path& requested, uint16_t receiver,
                      TThread_SendFile::Done done = {});
    const std::vector<std::filesystem::path>& allowedFolders() const { return folders_; }
    uint64_t refused() const { return refused_.load(); }

private:
    std::vector<std::filesystem::path> folders_;
    std::shared_ptr<WorkerRoster> roster_;
    std::atomic<uint64_t> refused_{0};
};

}  // namespace controlserver
