#pragma once
// The depot page's copy thread: copies the files the page queued, one at a
// time in the order given, into their depot folders, and tells the page each
// step through the step handler (called on the copying thread; the page posts
// it to its own thread, so the thread never touches a widget). A job is named
// by the page's id, never by a row number: rows move when others go.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/core/depot/depot_file_copy.h"

namespace pages {

struct RDepotCopyJob {
    uint64_t Id = 0;
    int32_t Kind_n32 = 0;  // 0 video, 1 picture, 2 office list
    std::filesystem::path Source;
    std::filesystem::path Folder;  // the depot folder of the row's file type
    bool Replace = false;          // the operator agreed to replace the depot file
};

// The commands of one step, as the page applies them to the row.
enum ECopyCommand : int32_t {
    kCopyProgress = 0,   // Position_n32: KiB copied
    kCopyShowFile = 1,   // Position_n32: the file's size in KiB, the range of the bar
    kCopyStarted = 2,    // the row is being copied
    kCopyDone = -4,      // DepotFile: the row's new path
    kCopyDropRow = -3,   // the copy failed or its source is gone: the row goes
    kCopyHide = -1,      // nothing more to copy: progress bar and label go
};

struct RCopyFileMsgInfo {
    uint64_t Job = 0;
    int32_t Command_n32 = 0;
    int32_t Kind_n32 = 0;
    int64_t Position_n32 = 0;
    std::filesystem::path DepotFile;
    depot::CopyOutcome Outcome = depot::CopyOutcome::Done;
};

class TDepotCopyWorker {
public:
    using FStep = std::function<void(const RCopyFileMsgInfo&)>;
    static constexpr size_t kBlockBytes = 512 * 1024;

    explicit TDepotCopyWorker(FStep step);
    // Stops the copy in hand at its next block (its temporary file goes) and joins.
    ~TDepotCopyWorker();
    TDepotCopyWorker(const TDepotCopyWorker&) = delete;
    TDepotCopyWorker& operator=(const TDepotCopyWorker&) = delete;

    void Add(RDepotCopyJob job);
    // Takes a job back while it waits; false once the thread has taken it.
    bool Withdraw(uint64_t id);

private:
    void run();
    void copy(const RDepotCopyJob& job);

    FStep step_;
    std::mutex mutex_;  // guards waiting_, stopping_
    std::condition_variable wake_;
    std::deque<RDepotCopyJob> waiting_;
    bool stopping_ = false;
    std::vector<uint8_t> buffer_;
    std::thread thread_;
};

}  // namespace pages
