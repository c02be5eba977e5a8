/*
 * Puts the records a host pushed into the tiles of the console's source lists. The list template
 * calls one fill function per record, and each hands its record to the tile. An input tile keeps a
 * copy of its record, which is what later lets an alias notice find the tile by id and change it
 * in place.
 */
#include "console/multi/sources/console_source_lists.h"

#include "host/panel/kit/label.h"

namespace console {

namespace {
// The source kind sits after the 8-byte id in the desktop information head.
constexpr size_t kDeveloperOffset = 8;
// The byte right after the source kind, which an alias notice overwrites.
constexpr size_t kCtrlOSOffset = 9;
}  // namespace

bool TConsoleInputList::SetAlias(const std::u16string& inputId, const std::u16string& alias, uint8_t os) {
    for (int32_t i = 0; i < ItemCount_n32p(); ++i) {
        auto* item = Get_ViewItem(i);
        // A tile without a record has no id to compare, so it is passed over before the record is
        // read.
        if (!item->Source_r || item->Source_r->ID_s16 != inputId) continue;
        item->Source_r->Name_s16 = alias;
        item->Source_r->Head_au8[kCtrlOSOffset] = os;
        item->Name_tp()->setText(QString::fromStdU16String(alias));
        return true;
    }
    return false;
}

void fillInputItem(panel::TInputerViewItem& item, const panel::RInputerTile& source) {
    // The record is stored as well as shown, because SetAlias searches by the id held here.
    item.Source_r = source;
    item.SetID_s16p(QString::fromStdU16String(source.ID_s16));
    item.SetDeveloper_u8p(source.Head_au8[kDeveloperOffset]);
    item.Name_tp()->setText(QString::fromStdU16String(source.Name_s16));
    item.AlarmContent_tp()->setText(QString::fromStdU16String(source.Description_s16));
}

void fillWebsiteItem(panel::TWebsiteListItem& item, const panel::RWebsiteSite& site) { item.SetSite(site); }

void fillWindowItem(panel::TWindowListItem& item, const panel::WindowListEntry& entry) { item.SetEntry(entry); }

void fillAppItem(panel::TAppListItem& item, const panel::RAppProgram& program) { item.SetProgram(program); }

}  // namespace console
