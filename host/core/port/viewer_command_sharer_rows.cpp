// The viewer-command row of the desktop sharers: a console's edit of a
// sharer's settings goes through the desktops page, as the operator's would.
#include "host/core/port/viewer_command_dispatch.h"

#include <string>

#include "host/viewers/face/viewer_engine.h"
#include "platform/text.h"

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

// A sender's wish to be shown (or no longer) on the active viewer. Kind 0
// names the sharer by its u64 id; any other kind carries a value of the
// sender's and the id as text.
bool ViewerCommandDispatch::connectDesktop(const Command& c) {
    auto r = c.from(kMessageHeadSize);
    std::u16string id;
    uint32_t userData = 0;
    if (c.kind() == 0) {
        const uint64_t sharer = r.u64();
        if (r.failed()) return false;
        id = platform::toUtf16(std::to_string(sharer));
    } else {
        userData = r.u32();
        r.skip(4);
        const auto text = readCountedString(r);
        if (!text) return false;
        id = *text;
    }
    engine_.face().ConnectDesktop_OnActiveViewer(id, userData);
    return true;
}
