// Time of the depot page's copy thread on a 1 GiB file against cp on the same
// file system, each run three times in turns so that neither alone profits
// from a warm cache. Usage: depot_copy_bench [scratch folder] (default: the
// system's temporary folder); needs 3 GiB free there.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "host/pages/depot_copy_worker.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// The progress check in copyByWorker follows this size, but the rates printed in main divide a
// fixed 1024 MiB, so a new size has to change them too.
constexpr uint64_t kFileBytes = 1024ull * 1024 * 1024;
constexpr int kRounds = 3;

void makeSource(const fs::path& path) {
    std::vector<char> block(4 * 1024 * 1024);
    // The fixed seed gives the same file contents on every run.
    std::mt19937_64 random(5);
    for (auto& b : block) b = static_cast<char>(random());
    std::ofstream out(path, std::ios::binary);
    for (uint64_t written = 0; written < kFileBytes; written += block.size()) {
        // The flips add up: block 0 goes out with byte 0 changed, block 2 with bytes 0 to 2. The
        // 256 blocks of 4 MiB use 256 different bytes.
        block[written / block.size() % block.size()] ^= 1;  // no two blocks alike
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

double copyByWorker(const fs::path& source, const fs::path& folder) {
    // The callback's shared state is declared ahead of the worker, so it outlives the worker and
    // its last message.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int64_t lastKiB = 0;
    const auto start = Clock::now();
    {
        pages::TDepotCopyWorker worker([&](const pages::RCopyFileMsgInfo& info) {
            std::lock_guard lock(mutex);
            if (info.Command_n32 == pages::kCopyProgress) lastKiB = info.Position_n32;
            if (info.Command_n32 == pages::kCopyDone || info.Command_n32 == pages::kCopyDropRow) {
                done = info.Command_n32 == pages::kCopyDone;
                ended.notify_all();
            }
        });
        worker.Add({1, 0, source, folder, true});
        // Declared after the worker, so at the end of the block the mutex is released before the
        // worker is destroyed.
        std::unique_lock lock(mutex);
        ended.wait_for(lock, std::chrono::minutes(5), [&] { return done; });
    }
    // Taken after the block, so the time includes setting up and ending the worker, as the cp time
    // includes its process start and exit.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Progress is compared in KiB: a whole file must have reported 1,048,576.
    if (!done || lastKiB != static_cast<int64_t>(kFileBytes / 1024)) std::printf("worker copy incomplete\n");
    return seconds;
}

double copyByCp(const fs::path& source, const fs::path& target) {
    const std::string from = source.string(), to = target.string();
    // The list ends with a null pointer and points into the two strings above, which must live
    // until the spawn returns.
    char* argv[] = {const_cast<char*>("cp"), const_cast<char*>(from.c_str()), const_cast<char*>(to.c_str()), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    // Waits for cp to exit, so the clock covers its whole run.
    waitpid(pid, &status, 0);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    // The process id keeps runs in the same scratch folder apart, and the final remove_all takes
    // only this run's files.
    const fs::path root = base / ("depot_copy_bench." + std::to_string(::getpid()));
    fs::create_directories(root / "depot");
    fs::create_directories(root / "cp");
    const auto source = root / "source.mp4";
    makeSource(source);
    double workerBest = 1e9, cpBest = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const double byWorker = copyByWorker(source, root / "depot");
        const double byCp = copyByCp(source, root / "cp" / "source.mp4");
        // Both copies go after each round, so the next one writes new files and the space needed
        // stays at the source plus two copies.
        fs::remove(root / "depot" / "source.mp4");
        fs::remove(root / "cp" / "source.mp4");
        std::printf("round %d: copy thread %.3f s (%.0f MiB/s), cp %.3f s (%.0f MiB/s)\n", round, byWorker,
                    1024 / byWorker, byCp, 1024 / byCp);
        workerBest = std::min(workerBest, byWorker);
        cpBest = std::min(cpBest, byCp);
    }
    // A ratio below 1 means the copy thread was faster: 0.9 s against 1.2 s prints 0.75.
    std::printf("best: copy thread %.3f s, cp %.3f s, ratio %.2f\n", workerBest, cpBest, workerBest / cpBest);
    fs::remove_all(root);
    return 0;
}
