#pragma once
// The current host's pushed source lists in the main window: the host
// panel's own tiles in lists that keep no file and send nothing; each list
// carries the id of the host it shows (0: none), so a push for another host
// is not applied.
#include <cstdint>
#include <vector>

#include "host/panel/lists/app_list_view.h"
#include "host/panel/lists/website_list_view.h"
#include "host/panel/lists/window_list_view.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "host/panel/tiles/tile_box.h"

namespace console {

template <class Item, class Record>
class TConsoleSourceList : public panel::TTileBox {
public:
    using Fill = void (*)(Item& item, const Record& record);
    TConsoleSourceList(QWidget* owner, int32_t itemWidth, int32_t itemHeight, Fill fill)
        : panel::TTileBox(owner), itemWidth_(itemWidth), itemHeight_(itemHeight), fill_(fill) {}

    uint64_t ID_ZRPW_u64p() const { return ID_ZRPW_u64m; }
    void SetID_ZRPW_u64p(uint64_t id) { ID_ZRPW_u64m = id; }

    // The list as the host pushed it, replacing what was shown.
    void Show(const std::vector<Record>& records) {
        Clear_ViewItem();
        for (const Record& r : records) {
            auto tile = panel::makeTile<Item>(Content(), itemWidth_, itemHeight_);
            Item* item = tile.get();
            fill_(*item, r);
            adopt(std::move(tile));
            item->Unlock();  // filled already: no worker comes for it
        }
    }
    Item* Get_ViewItem(int32_t index) const { return static_cast<Item*>(TileAt(index)); }
    Item* Selected() const { return static_cast<Item*>(SelectedTile()); }

private:
    uint64_t ID_ZRPW_u64m = 0;
    int32_t itemWidth_, itemHeight_;
    Fill fill_;
};

void fillInputItem(panel::TInputerViewItem& item, const panel::RInputerTile& source);
void fillWebsiteItem(panel::TWebsiteListItem& item, const panel::RWebsiteSite& site);
void fillWindowItem(panel::TWindowListItem& item, const panel::WindowListEntry& entry);
void fillAppItem(panel::TAppListItem& item, const panel::RAppProgram& program);

class TConsoleInputList : public TConsoleSourceList<panel::TInputerViewItem, panel::RInputerTile> {
public:
    explicit TConsoleInputList(QWidget* owner = nullptr)
        : TConsoleSourceList(owner, panel::TInputerListView::kFillerWidth, panel::TInputerListView::kFillerHeight,
                             fillInputItem) {}
    // A host's notice of a changed alias: the first input with that id shows
    // it and keeps the OS kind; false when no input has the id.
    bool SetAlias(const std::u16string& inputId, const std::u16string& alias, uint8_t os);
};
class TConsoleWebsiteList : public TConsoleSourceList<panel::TWebsiteListItem, panel::RWebsiteSite> {
public:
    explicit TConsoleWebsiteList(QWidget* owner = nullptr)
        : TConsoleSourceList(owner, panel::TWebsiteListView::kItemWidth, panel::TWebsiteListView::kItemHeight,
                             fillWebsiteItem) {}
};
class TConsoleWindowList : public TConsoleSourceList<panel::TWindowListItem, panel::WindowListEntry> {
public:
    explicit TConsoleWindowList(QWidget* owner = nullptr)
        : TConsoleSourceList(owner, panel::TWindowListView::kItemWidth, panel::TWindowListView::kItemHeight,
                             fillWindowItem) {}
};
class TConsoleAppList : public TConsoleSourceList<panel::TAppListItem, panel::RAppProgram> {
public:
    explicit TConsoleAppList(QWidget* owner = nullptr)
        : TConsoleSourceList(owner, panel::TAppListView::kItemWidth, panel::TAppListView::kItemHeight, fillAppItem) {}
};

}  // namespace console
