#pragma once
// The event-driven thread of the 64-bit programs: the body is the OnExecute
// event, run once; the owner frees the object, which first calls OnDestroy and
// then stops and joins the thread (never free-on-terminate, unlike common's).
#include <functional>
#include <mutex>
#include <string>

#include "sharing/base/joinable_thread.h"

namespace sharing {

class TThread;
using TThreadEvent = std::function<void(TThread& Sender)>;

class TThread final : public JoinableThread {
public:
    explicit TThread(bool CreateSuspended, std::string name = "thread64");
    ~TThread() override;

    // Set before Resume: a thread created running starts with no body and ends.
    void SetOnExecute(TThreadEvent event);
    void SetOnDestroy(TThreadEvent event);
    void Terminate() { RequestStop(); }

protected:
    void Execute() override;

private:
    std::mutex events_mutex_;  // guards OnExecute_fm and OnDestroy_fm
    TThreadEvent OnExecute_fm;
    TThreadEvent OnDestroy_fm;
};

}  // namespace sharing
