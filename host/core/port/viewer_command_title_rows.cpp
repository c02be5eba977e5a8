// The consoles' title commands (542 create, 543 modify, 544 delete), which the
// control server forwards with the console's login id at offset 24. They go
// to the operator panel's title list ($AC11), which changes the titles as its
// own buttons do and keeps its rows in step; without a panel the titler is
// changed directly. A record that is not whole, or not within a title's
// bounds, changes nothing.
#include "common/base/window_messages.h"
#include "host/core/port/viewer_command_dispatch.h"

#include "host/contents/scroll_titler.h"

namespace {

constexpr size_t kTitleBodyAt = 32;  // head, then the u64 login id
const platform::Log gLog("viewer-commands");

// A title the wall could not show (an area past the desktop's coordinates, a
// font of thousands of points) is refused here, before it is stored, listed
// or sent on to tickerband.
std::optional<common::RScrollTitle_Info> consoleTitle(common::ByteReader r, uint16_t sender) {
    auto title = common::readTitleRecord(r);
    if (!title) return std::nullopt;
    if (const char* why = common::titleOutOfBounds(*title)) {
        gLog.warnEvery(std::chrono::seconds(10), "title %u from %u: %s, dropped", title->Act_r.ID_u32, sender, why);
        return std::nullopt;
    }
    return title;
}

}  // namespace

bool ViewerCommandDispatch::createTitle(const Command& c) {
    const auto title = consoleTitle(c.from(kTitleBodyAt), c.head.Sender_e16);
    if (!title) return false;
    if (links_.postToPanel) {
        links_.postToPanel(kMsgTitleFromConsole, 0, 0, platform::makePayload(*title));
        return true;
    }
    contents::TScrollTitler* titler = links_.titler;
    if (!titler) {
        unwired("scroll titler", "a console's new title");
        return true;
    }
    // A create for an id the host has already is the console's change of it.
    if (titler->GetScrollTitle_Copy(title->Act_r.ID_u32)) return modifyTitle(c);
    titler->Add_Title(*title);
    titler->CreateTitle_ToControler(title->Act_r.ID_u32);
    return true;
}

bool ViewerCommandDispatch::modifyTitle(const Command& c) {
    const auto title = consoleTitle(c.from(kTitleBodyAt), c.head.Sender_e16);
    if (!title) return false;
    contents::TScrollTitler* titler = links_.titler;
    if (!titler) {
        unwired("scroll titler", "a console's title change");
        return true;
    }
    const auto old = titler->GetScrollTitle_Copy(title->Act_r.ID_u32);
    if (!old) return true;  // deleted meanwhile by another console
    if (links_.postToPanel) {
        links_.postToPanel(kMsgTitleFromConsole, 0, 0, platform::makePayload(*title));
        return true;
    }
    const bool wasShown = old->Act_r.Used_b8 != 0;
    const bool shown = title->Act_r.Used_b8 != 0;
    if (contents::TScrollTitler::CompareTitle(&*old, &*title) == 0 && wasShown == shown &&
        old->Name_pc16 == title->Name_pc16)
        return true;
    titler->Modify_Title(*title);
    if (shown && wasShown) titler->ModifyTitle_ToControler(title->Act_r.ID_u32);
    else if (shown) titler->CreateTitle_ToControler(title->Act_r.ID_u32);
    else if (wasShown) titler->CloseTitle_ToControler(title->Act_r.ID_u32);
    return true;
}

bool ViewerCommandDispatch::deleteTitle(const Command& c) {
    auto r = c.from(kTitleBodyAt);
    const uint32_t id = r.u32();
    if (r.failed()) return false;
    if (links_.postToPanel) {
        links_.postToPanel(kMsgTitleFromConsole, id, 1, {});
        return true;
    }
    contents::TScrollTitler* titler = links_.titler;
    if (!titler) {
        unwired("scroll titler", "a console's title deletion");
        return true;
    }
    const auto old = titler->GetScrollTitle_Copy(id);
    if (!old) return true;
    if (old->Act_r.Used_b8) titler->CloseTitle_ToControler(id);
    titler->Delete_Title(id);
    return true;
}
