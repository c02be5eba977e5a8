#pragma once
// Keeps the depot's lists current: a pass at start, then one whenever a
// depot folder reports a change (after a short settling pause, so a burst of
// changes costs one pass) and at the latest after each period, which also
// covers folders that could not be watched.
#include <chrono>
#include <memory>

#include "common/base/tthread.h"
#include "host/core/depot/depot_kinds.h"
#include "host/core/depot/depot_lists.h"
#include "host/core/start/worker_roster.h"

namespace platform {
class FolderWatch;
}

class TThread_SearchMaterialFiles : public TThread {
public:
    struct Shared {
        explicit Shared(depot::DepotFolders f) : folders(std::move(f)) {}
        const depot::DepotFolders folders;
        depot::DepotLists lists;
    };
    // Started through startWorker.
    TThread_SearchMaterialFiles(std::shared_ptr<WorkerRoster> roster, std::shared_ptr<Shared> shared,
                                std::chrono::milliseconds period, bool& started);

protected:
    void Execute() override;

private:
    void waitForChangeOrPeriod(platform::FolderWatch& watch);

    std::shared_ptr<WorkerRoster> roster_;
    std::shared_ptr<Shared> shared_;
    const std::chrono::milliseconds period_;
};
