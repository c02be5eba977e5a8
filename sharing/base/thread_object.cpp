#include "sharing/base/thread_object.h"

#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "platform/log.h"

namespace sharing {
namespace {

const platform::Log& workerLog() {
    static const platform::Log log{"sharing.thread"};
    return log;
}

}  // namespace

TThreadObject::TThreadObject(bool CreateSuspended_b8i, std::string name)
    : JoinableThread(std::move(name)) {
    if (!CreateSuspended_b8i) Resume();
}

TThreadObject::TThreadObject(bool CreateSuspended_b8i, TThreadObjectEvent OnExecute,
                             void* Context_pi, std::string name)
    : JoinableThread(std::move(name)), OnExecute_fm(std::move(OnExecute)) {
    Context_pm = Context_pi;
    if (!CreateSuspended_b8i) Resume();
}

TThreadObject::~TThreadObject() {
    if (const auto onDestroy = OnDestroy_fm.get()) onDestroy(*this);
    StopAndJoin();
}

void TThreadObject::Execute() {
    const auto onExecute = OnExecute_fm.get();
    if (!onExecute) return;
    try {
        onExecute(*this);
    } catch (const std::exception& e) {
        workerLog().warn("worker body ended by exception: %s", e.what());
    } catch (...) {
        workerLog().warn("worker body ended by an unknown exception");
    }
}

void TThreadObject::waitForExit(std::chrono::milliseconds step) {
    if (!Started() || OnOwnThread()) return;
    while (!Exited_b8m()) std::this_thread::sleep_for(step);
}

void TThreadObject::Terminate() {
    RequestStop();
    waitForExit(std::chrono::milliseconds(5));
}

void TThreadObject::Terminate(bool Sync_b8i) {
    Terminating_b8m_ = true;
    RequestStop();
    if (Sync_b8i) waitForExit(std::chrono::milliseconds(1));
    Terminating_b8m_ = false;
}

}  // namespace sharing
