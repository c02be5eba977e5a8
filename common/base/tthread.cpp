#include "common/base/tthread.h"

#include <atomic>

#include "platform/clock.h"
#include "platform/log.h"

namespace {
std::atomic<int> gLiveThreads{0};
const platform::Log gLog("thread");
}  // namespace

TThread::TThread(uint32_t StackSize_u32i, std::string name) : name_(std::move(name)) {
    ++gLiveThreads;
    const bool started = platform::startDetachedThread(StackSize_u32i, [this] { threadProcedure(); });
    if (!started) {
        gLog.error("%s: the platform refused a new thread", name_.c_str());
        return;
    }
    Handle_u32m = 1;
    // The id is written first thing by the new thread; priority calls need it.
    while (ThreadID_u32m.load() == 0) platform::Sleep(0);
}

TThread::~TThread() { --gLiveThreads; }

int TThread::LiveCount() { return gLiveThreads.load(); }

void TThread::DiscardUnstarted(TThread* thread) {
    if (thread && !thread->Actived_b8p()) delete thread;
}

void TThread::Resume() {
    Suspended_b8m = false;
    gate_.open();
}

void TThread::Suspend() {
    if (Suspended_b8m.exchange(true)) return;
    gate_.close();
}

TThreadPriority TThread::Priority_e8p() const {
    int nice = 0;
    if (!Actived_b8p() || !platform::getThreadNice(ThreadID_u32m.load(), nice)) return tpNormal;
    for (int i = 0; i <= tpTimeCritical; ++i)
        if (kThreadPriorityNice[i] == nice) return static_cast<TThreadPriority>(i);
    return tpNormal;
}

void TThread::SetPriority_e8p(TThreadPriority priority) {
    if (!Actived_b8p() || priority > tpTimeCritical) return;
    platform::setThreadNice(ThreadID_u32m.load(), kThreadPriorityNice[priority]);  // failure ignored
}

void TThread::threadProcedure() {
    ThreadID_u32m = platform::currentThreadId();
    platform::nameCurrentThread(name_);
    gate_.pass();
    try {
        Execute();
    } catch (const std::exception& e) {
        gLog.error("%s: Execute ended with an exception: %s", name_.c_str(), e.what());
    } catch (...) {
        gLog.error("%s: Execute ended with an exception", name_.c_str());
    }
    Terminated_b8m = true;
    platform::Sleep(100);
    try {
        delete this;
    } catch (...) {
    }
}
