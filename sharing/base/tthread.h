#pragma once
// The event-driven thread of the 64-bit programs: the body is the OnExecute
// event, run once; the owner frees the object, which first calls OnDestroy and
// then stops and joins the thread (never free-on-terminate, unlike common's).
#include <string>
#include <utility>

#include "sharing/base/joinable_thread.h"

namespace sharing {

class TThread;
using TThreadEvent = ThreadEvent<TThread>::Handler;

class TThread final : public JoinableThread {
public:
    explicit TThread(bool CreateSuspended, std::string name = "thread64");
    ~TThread() override;

    // Set before Resume: a thread created running starts with no body and ends.
    void SetOnExecute(TThreadEvent event) { OnExecute_fm.set(std::move(event)); }
    void SetOnDestroy(TThreadEvent event) { OnDestroy_fm.set(std::move(event)); }
    void Terminate() { RequestStop(); }

protected:
    void Execute() override;

private:
    ThreadEvent<TThread> OnExecute_fm;
    ThreadEvent<TThread> OnDestroy_fm;
};

}  // namespace sharing
