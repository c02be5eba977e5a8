/*
 * Runs one thread that takes jobs from the front of a locked queue, copies each with the same
 * block buffer and reports the stages through the step handler. Add and Withdraw touch only the
 * queue, so a job can be taken back just until the thread pops it. When the queue runs dry after
 * at least one copy, a single hide step goes out before the thread sleeps.
 */
#include "host/pages/depot_copy_worker.h"

#include <algorithm>

#include "platform/log.h"

namespace pages {
namespace {
const platform::Log gLog("depotpage");
}

TDepotCopyWorker::TDepotCopyWorker(FStep step) : step_(std::move(step)), buffer_(kBlockBytes) {
    // Started in the body, once the handler, queue and buffer exist, because run uses them at
    // once.
    thread_ = std::thread([this] { run(); });
}

TDepotCopyWorker::~TDepotCopyWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void TDepotCopyWorker::Add(RDepotCopyJob job) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(job));
    }
    wake_.notify_all();
}

bool TDepotCopyWorker::Withdraw(uint64_t id) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(waiting_.begin(), waiting_.end(), [id](const auto& job) { return job.Id == id; });
    if (it == waiting_.end()) return false;
    waiting_.erase(it);
    return true;
}

void TDepotCopyWorker::run() {
    bool copiedSome = false;
    for (;;) {
        RDepotCopyJob job;
        {
            std::unique_lock lock(mutex_);
            if (waiting_.empty() && copiedSome && !stopping_) {
                // The handler is called without the lock, so it may call Add or Withdraw without
                // deadlock. A job added in this gap is not lost: the wait below tests the queue
                // before sleeping.
                lock.unlock();
                step_({0, kCopyHide, 255, 0, {}, depot::CopyOutcome::Done});
                copiedSome = false;
                lock.lock();
            }
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        copy(job);
        copiedSome = true;
    }
}

void TDepotCopyWorker::copy(const RDepotCopyJob& job) {
    step_({job.Id, kCopyStarted, job.Kind_n32, 0, {}, depot::CopyOutcome::Done});
    depot::CopySteps steps;
    steps.started = [&](uint64_t size) {
        // Sizes go out in whole KiB, so 3145728 bytes become 3072.
        step_({job.Id, kCopyShowFile, job.Kind_n32, static_cast<int64_t>(size / 1024), {}, depot::CopyOutcome::Done});
        return true;
    };
    steps.copied = [&](uint64_t copied, uint64_t) {
        step_({job.Id, kCopyProgress, job.Kind_n32, static_cast<int64_t>(copied / 1024), {},
               depot::CopyOutcome::Done});
        return true;
    };
    steps.stopping = [this] {
        // The thread does not hold mutex_ while it copies, so taking it here cannot deadlock.
        std::lock_guard lock(mutex_);
        return stopping_;
    };
    const auto outcome = depot::copyIntoDepot({job.Source, job.Folder, job.Replace}, buffer_, steps);
    if (outcome == depot::CopyOutcome::Done) {
        step_({job.Id, kCopyDone, job.Kind_n32, 0, job.Folder / job.Source.filename(), outcome});
        return;
    }
    gLog.warnEvery(std::chrono::seconds(10), "copy of %s into the depot failed: %s", job.Source.c_str(),
                   depot::copyOutcomeText(outcome));
    step_({job.Id, kCopyDropRow, job.Kind_n32, 0, {}, outcome});
}

}  // namespace pages
