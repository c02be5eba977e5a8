#pragma once
// What the main window does with the host messages posted to it: a host's
// login status on its tile (and, for the current host or when none is
// current, on the rest of the window) and the case buttons for a host's case
// cycling. The window's own parts come in as actions, so that the rules are
// tested without a window. Main thread only.
#include <QString>

#include <cstdint>
#include <functional>

#include "console/multi/zrpw_info.h"

namespace console {

class TZRPWListView;

// A language text by number.
using TextOf = std::function<QString(int32_t number)>;

struct RLoginStatusActions {
    // Status 1 of the current host: the wall mirror is shown and the case
    // manager opened.
    std::function<void()> ShowCurrentHost;
    // A logout with no host current: every source list unbound, the cycle
    // and controller lists emptied, the mirror's viewers freed, the mirror
    // hidden and the live picture emptied.
    std::function<void()> ReleaseHostViews;
};

// The hint's text number for a status; 0 for none (logged in) and -1 for a
// status that changes nothing.
int32_t loginStatusHint(int32_t status);

// The login status message: the record's logout time and login flag, then
// the tile's name line and hint (only for a host that has a tile).
void OnLoginStatus(TZRPWListView& list, const PZRPWInfo& record, int32_t status, const PZRPWInfo& current,
                   const TextOf& text, const RLoginStatusActions& actions);

// The two case buttons while a host cycles its cases (or not).
struct RCaseButtons {
    int32_t CycleText = 0;
    bool CycleEnabled = true;
    int32_t PlanText = 0;
    bool PlanEnabled = true;
    bool operator==(const RCaseButtons&) const = default;
};
RCaseButtons caseButtonsFor(const RZRPWInfo& record);

}  // namespace console
