#include "host/core/depot/depot_search_thread.h"

#include <algorithm>
#include <exception>

#include "host/core/depot/depot_scan.h"
#include "host/core/start/host_paths.h"
#include "platform/clock.h"
#include "platform/folder_watch.h"
#include "platform/log.h"

namespace {
const platform::Log gLog("depot");
constexpr auto kSettle = std::chrono::milliseconds(100);
constexpr int kStopCheckMs = 200;

void watchFolders(platform::FolderWatch& watch, const depot::DepotFolders& folders) {
    for (const auto& kind : depot::kDepotKinds) {
        const auto folder = folders.ofFileType(kind.fileType);
        watch.watch(folder);
        if (kind.hasCompanions) watch.watch(hostpaths::companionDir(folder));
    }
}
}  // namespace

TThread_SearchMaterialFiles::TThread_SearchMaterialFiles(std::shared_ptr<WorkerRoster> roster,
                                                         std::shared_ptr<Shared> shared,
                                                         std::chrono::milliseconds period, bool& started)
    : TThread(1024 * 1024, "depotsearch"), roster_(std::move(roster)), shared_(std::move(shared)), period_(period) {
    started = Actived_b8p();
    if (started) Resume();
}

void TThread_SearchMaterialFiles::Execute() {
    platform::FolderWatch watch;
    while (roster_->pause(kSettle)) {
        try {
            depot::scanPass(shared_->folders, shared_->lists);
        } catch (const std::exception& e) {
            gLog.warnEvery(std::chrono::seconds(60), "depot scan failed: %s", e.what());
        }
        // Watched again after every pass: a folder made or remade since is then seen.
        watchFolders(watch, shared_->folders);
        waitForChangeOrPeriod(watch);
    }
    roster_->leave();
}

void TThread_SearchMaterialFiles::waitForChangeOrPeriod(platform::FolderWatch& watch) {
    const uint64_t until = platform::GetTickCount64() + static_cast<uint64_t>(period_.count());
    while (!roster_->stopping()) {
        const uint64_t now = platform::GetTickCount64();
        if (now >= until) return;
        const int slice = static_cast<int>(std::min<uint64_t>(until - now, kStopCheckMs));
        if (!watch.works()) {
            if (!roster_->pause(std::chrono::milliseconds(slice))) return;
        } else if (watch.waitForChange(slice)) {
            return;
        }
    }
}
