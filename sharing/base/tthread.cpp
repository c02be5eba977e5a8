#include "sharing/base/tthread.h"

#include <utility>

namespace sharing {

TThread::TThread(bool CreateSuspended, std::string name) : JoinableThread(std::move(name)) {
    if (!CreateSuspended) Resume();
}

TThread::~TThread() {
    if (const auto onDestroy = OnDestroy_fm.get()) onDestroy(*this);
    StopAndJoin();
}

void TThread::Execute() {
    if (const auto onExecute = OnExecute_fm.get()) onExecute(*this);
}

}  // namespace sharing
