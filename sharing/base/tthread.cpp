#include "sharing/base/tthread.h"

#include <utility>

namespace sharing {

TThread::TThread(bool CreateSuspended, std::string name) : JoinableThread(std::move(name)) {
    if (!CreateSuspended) Resume();
}

TThread::~TThread() {
    TThreadEvent onDestroy;
    {
        std::lock_guard lock(events_mutex_);
        onDestroy = OnDestroy_fm;
    }
    if (onDestroy) onDestroy(*this);
    StopAndJoin();
}

void TThread::SetOnExecute(TThreadEvent event) {
    std::lock_guard lock(events_mutex_);
    OnExecute_fm = std::move(event);
}

void TThread::SetOnDestroy(TThreadEvent event) {
    std::lock_guard lock(events_mutex_);
    OnDestroy_fm = std::move(event);
}

void TThread::Execute() {
    TThreadEvent onExecute;
    {
        std::lock_guard lock(events_mutex_);
        onExecute = OnExecute_fm;
    }
    if (onExecute) onExecute(*this);
}

}  // namespace sharing
