#include "sharing/base/joinable_thread.h"

#include <exception>
#include <system_error>

#include "platform/log.h"

namespace sharing {
namespace {

const platform::Log& threadLog() {
    static const platform::Log log{"sharing.thread"};
    return log;
}

bool applyPriority(uint32_t threadId, int priority) {
    if (priority < 0 || priority > tpTimeCritical) return false;
    return platform::setThreadNice(threadId, kThreadPriorityNice[priority]);
}

}  // namespace

JoinableThread::JoinableThread(std::string name) : state_(std::make_shared<State>()) {
    try {
        thread_ = std::thread(&JoinableThread::run, state_, this, std::move(name));
        state_->created = true;
    } catch (const std::system_error& e) {
        threadLog().error("thread %s not created: %s", name.c_str(), e.what());
        state_->finished = true;
    }
}

JoinableThread::~JoinableThread() {
    // A most-derived destructor that forgot StopAndJoin would leave the body
    // running on a half-destroyed object; joining here at least ends the thread.
    if (thread_.joinable()) StopAndJoin();
}

void JoinableThread::run(std::shared_ptr<State> state, JoinableThread* self, std::string name) {
    platform::nameCurrentThread(name);
    state->gate.pass();
    state->threadId = platform::currentThreadId();
    if (!state->terminated) {
        applyPriority(state->threadId, state->priority.load());
        try {
            self->Execute();
        } catch (const std::exception& e) {
            threadLog().warn("thread %s: body ended by exception: %s", name.c_str(), e.what());
        } catch (...) {
            threadLog().warn("thread %s: body ended by an unknown exception", name.c_str());
        }
    }
    // self may be gone by now (a body may free its own object): state only.
    state->finished = true;
}

void JoinableThread::Resume() {
    if (!state_->created || state_->resumed.exchange(true)) return;
    state_->gate.open();
}

void JoinableThread::RequestStop() { state_->terminated = true; }

bool JoinableThread::OnOwnThread() const {
    return state_->created && std::this_thread::get_id() == thread_.get_id();
}

bool JoinableThread::SetPriority(TThreadPriority priority) {
    state_->priority = priority;
    const uint32_t id = state_->threadId.load();
    return id == 0 || applyPriority(id, priority);
}

void JoinableThread::StopAndJoin() {
    if (!thread_.joinable()) return;
    state_->terminated = true;
    state_->gate.open();
    if (OnOwnThread())
        thread_.detach();
    else
        thread_.join();
}

}  // namespace sharing
