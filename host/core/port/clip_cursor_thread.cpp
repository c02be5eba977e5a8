#include "host/core/port/clip_cursor_thread.h"

#include <exception>

#include "host/core/port/qfw_message_manager.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace {
platform::Log gLog("cmdport");
}

TThread_ClipCursor::TThread_ClipCursor(std::shared_ptr<ClipCursorLink> Manager_ti, uint32_t RoundMs_u32i,
                                       bool& started)
    : TThread(0x4000, "clipcursor"), Manager_tm(std::move(Manager_ti)), RoundMs_u32m(RoundMs_u32i) {
    started = Actived_b8p();
    if (started) Resume();
}

void TThread_ClipCursor::DoClip(bool Clip_b8i) {
    Cliping_b8m = Clip_b8i;
    CentrePending_b8m = Clip_b8i;
}

void TThread_ClipCursor::Execute() {
    for (;;) {
        platform::Sleep(RoundMs_u32m);
        PassGate();
        const bool attached = Manager_tm->visit([&](TQFW_MessageManager& manager) {
            try {
                const bool centre = CentrePending_b8m.exchange(false);
                manager.clipCursorRound(Cliping_b8m.load(), centre);
            } catch (const std::exception& e) {
                gLog.warnEvery(std::chrono::seconds(30), "clip-cursor round failed: %s", e.what());
            } catch (...) {
                gLog.warnEvery(std::chrono::seconds(30), "clip-cursor round failed");
            }
        });
        if (!attached) return;
    }
}
