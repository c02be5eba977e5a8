/*
 * Decides which window messages from other processes reach the host's main window. admit() looks
 * the number up in a fixed table, then checks the rule and, where the row has one, the test of its
 * arguments. Each message adds to exactly one counter, and refusals pass through refuse(), which
 * also keeps the log to one line per number. Counters are atomic and the set of logged numbers has
 * a mutex, so the figures can be read from another thread.
 */
#include "host/core/start/outside_messages.h"

#include <algorithm>

#include "common/base/window_messages.h"
#include "platform/messages.h"

namespace {

// False only when both arguments are the mark: (-10000, 0) passes, (-10000, -10000) does not.
bool notTheReboot(int64_t wParam, int64_t lParam) { return !(wParam == kRebootMark && lParam == kRebootMark); }

// The host's parts post the pointer rows to their own window; they are listed
// so that the count says why one from outside was dropped.
constexpr OutsideMessage kOutsideMessages[] = {
    {platform::kCopyDataMessage, EOutsideRule::Admitted,
     "casecaller: its heartbeat and its case calls (the bytes are copied)", nullptr},
    // Rebooting takes more than the user's own rights, so an outsider only ends the host.
    {kMsgShutdown, EOutsideRule::Admitted, "a tool of the user ending the host in order", notTheReboot},
    {1127, EOutsideRule::CarriesPointer, "wParam: a window docker", nullptr},
    {kMsgWallCommand, EOutsideRule::CarriesPointer, "the copy of a command-port message", nullptr},
    {3028, EOutsideRule::CarriesPointer, "wParam: a panel or form to free", nullptr},
    {kMsgFreeObject, EOutsideRule::CarriesPointer, "wParam: an object to free", nullptr},
    {kMsgRetireSharer, EOutsideRule::CarriesPointer, "wParam: a shared-desktop object to free", nullptr},
    {44025, EOutsideRule::CarriesPointer, "wParam: a viewer", nullptr},
    {44026, EOutsideRule::CarriesPointer, "wParam, lParam: two viewers", nullptr},
    {44027, EOutsideRule::CarriesPointer, "wParam: a viewer", nullptr},
    {kMsgCycleItem, EOutsideRule::CarriesPointer, "a cycle item", nullptr},
    {kMsgShowCase, EOutsideRule::CarriesPointer, "a case-show request", nullptr},
    {44033, EOutsideRule::CarriesPointer, "wParam: a viewer", nullptr},
    {44041, EOutsideRule::CarriesPointer, "wParam: a viewer", nullptr},
    {kMsgSharedDesktopEnded, EOutsideRule::CarriesPointer, "wParam: a viewer", nullptr},
    {44053, EOutsideRule::CarriesPointer, "wParam: a viewer id on the heap", nullptr},
    {44055, EOutsideRule::CarriesPointer, "wParam: a viewer", nullptr},
};

}  // namespace

// The view points at a constant table that lives as long as the program, so it may be kept, as may
// the row that findOutsideMessage() returns.
std::span<const OutsideMessage> outsideMessages() { return kOutsideMessages; }

const OutsideMessage* findOutsideMessage(int message) {
    // The first match wins, so a second row for the same number would have no effect.
    const auto* row = std::find_if(std::begin(kOutsideMessages), std::end(kOutsideMessages),
                                   [&](const OutsideMessage& r) { return r.message == message; });
    return row == std::end(kOutsideMessages) ? nullptr : row;
}

bool OutsideMessageGate::admit(const platform::IncomingMessage& m) {
    const OutsideMessage* row = findOutsideMessage(m.message);
    if (!row) return refuse(m, notForOutsiders_, "no other program sends it");
    // Judged by the number alone: the arguments are not read as pointers, whatever they hold, even
    // zero.
    if (row->rule == EOutsideRule::CarriesPointer) return refuse(m, carriesPointer_, "its arguments are objects");
    if (row->argumentsFit && !row->argumentsFit(m.wParam, m.lParam))
        return refuse(m, argumentsRefused_, "another program may not give these arguments");
    ++admitted_;
    return true;
}

// Gives false in every case, so admit() can return its result directly.
bool OutsideMessageGate::refuse(const platform::IncomingMessage& m, std::atomic<uint64_t>& counter,
                                const char* why) {
    ++counter;
    {
        // The lock covers only the set and is released before the log line is written.
        std::lock_guard lock(mutex_);
        // insert() reports false for a number already in the set. The key is the number alone, so
        // the same number from another process or with other arguments is counted without a new
        // line.
        if (!logged_.insert(m.message).second) return false;
    }
    log_.warn("message %d (%lld, %lld) from process %d dropped: %s; later ones are only counted", m.message,
              static_cast<long long>(m.wParam), static_cast<long long>(m.lParam), m.senderPid, why);
    return false;
}

OutsideMessageStats OutsideMessageGate::stats() const {
    // The order must match the fields of OutsideMessageStats. Each counter is read on its own, so
    // figures taken while messages arrive may belong to slightly different moments.
    return {admitted_, notForOutsiders_, carriesPointer_, argumentsRefused_};
}
