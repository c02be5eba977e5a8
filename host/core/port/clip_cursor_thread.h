#pragma once
// The command manager's 50 ms round: login time-outs, the list push after a
// control-server login, and keeping the pointer on the wall while asked to.
// The thread reaches its manager only through the link; the manager's
// destructor detaches it, which waits for a round in flight, and the thread
// leaves at its next round. It leaves no other way: a failing round is caught.
#include <atomic>
#include <cstdint>
#include <memory>

#include "common/net/listener_link.h"
#include "common/base/tthread.h"

class TQFW_MessageManager;
using ClipCursorLink = common::net::ListenerLink<TQFW_MessageManager>;

class TThread_ClipCursor : public TThread {
public:
    // started: whether the platform thread exists; when not, the owner discards
    // the object (TThread::DiscardUnstarted).
    TThread_ClipCursor(std::shared_ptr<ClipCursorLink> Manager_ti, uint32_t RoundMs_u32i, bool& started);

    // True: from the next round on the pointer is kept inside the wall, and that
    // round first moves it to the wall's centre. False: it is let go.
    void DoClip(bool Clip_b8i);
    bool Cliping_b8p() const { return Cliping_b8m.load(); }

protected:
    void Execute() override;

private:
    std::shared_ptr<ClipCursorLink> Manager_tm;
    const uint32_t RoundMs_u32m;
    std::atomic<bool> Cliping_b8m{false};
    std::atomic<bool> CentrePending_b8m{false};
};
