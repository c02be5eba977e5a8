// The viewer-command row of the desktop sharers: a console's edit of a
// sharer's settings goes through the desktops page, as the operator's would.
#include "host/core/port/viewer_command_dispatch.h"

bool ViewerCommandDispatch::modifyDesktop(const Command& c) {
    auto r = c.body();
    const auto id = readCountedString(r);
    const auto name = readCountedString(r);
    const auto alarm = readCountedString(r);
    if (!id || !name || !alarm) return false;
    if (!links_.modifyDesktop) {
        unwired("desktops page", "a console's desktop-sharer settings");
        return true;
    }
    links_.modifyDesktop(*id, *name, *alarm, c.kind(), c.head.Value_n16);
    return true;
}
