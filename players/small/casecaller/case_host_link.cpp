/*
 * Sends heartbeats and case calls to the host and keeps two counts of failed heartbeats, one for a
 * hung host and one for a missing window; either can end the program.
 */
#include "players/small/casecaller/case_host_link.h"

#include "common/base/case_call_record.h"
#include "platform/log.h"

namespace casecaller {
namespace {

const platform::Log gLog("casecaller");

}  // namespace

THostLink::THostLink(int64_t handle, Actions actions) : MessageWindowHandle_(handle), actions_(std::move(actions)) {}

void THostLink::HeartTimerTimer() {
    if (!linked()) return;
    if (actions_.send(encodeCaseCallerHeartbeat(), kHeartbeatTimeout)) {
        // The missing-window count stays: only a failure with the window there clears it.
        HeartTimeoutCount_n32m = 0;
        return;
    }
    if (actions_.hostWindowPresent()) {
        FindTimeoutCount_n32m = 0;
        if (++HeartTimeoutCount_n32m >= kHungHeartbeats) {
            gLog.warn("the host took no heartbeat %d times in a row: ending", HeartTimeoutCount_n32m);
            actions_.endProgram();
        }
        return;
    }
    // The hung count is left alone here, so 14 failures with the window there, one without it and
    // one more with it reach 15.
    if (++FindTimeoutCount_n32m >= kMissingHeartbeats) {
        gLog.info("the host's window is gone: ending");
        actions_.endProgram();
    }
}

void THostLink::CallCase(const std::string& name) {
    // Neither count is touched below, so a call from a server thread does not meet the timer's
    // tick over them.
    if (name.empty() || !linked()) return;
    if (!actions_.send(encodeCaseCall(name), kCallTimeout))
        gLog.warnEvery(std::chrono::seconds(10), "the host did not take the call of a case");
}

}  // namespace casecaller
