/*
 * Hooks the events of web and slide tiles to their own list's Send, so that a page or slide action
 * becomes an encoded command without passing through the lists' owner, and copies a slide tile's
 * state out for the viewer editor.
 */
#include "console/multi/controllers/controler_lists.h"

#include "console/controls/button.h"

namespace console {

void TWEBControlerListView::wireItem(TControlerItem& item) {
    static_cast<TWEBControlerItem&>(item).OnPageButton = [this](TWEBControlerItem& tile, TButton& button,
                                                                EPagePhase phase) {
        const int32_t tag = tile.TagOf(button);
        // Send is read at each event rather than copied here, so it may be set or emptied after
        // the tile was wired.
        if (!Send || !webPageSends(phase, tag)) return;
        Send(webPageCommand(tile.Target(), phase, int16_t(tag), tile.URL_s16p().toStdU16String()));
    };
}

void TPPTControlerListView::wireItem(TControlerItem& item) {
    static_cast<TPPTControlerItem&>(item).OnSlideCommand = [this](TPPTControlerItem& tile, uint16_t subType,
                                                                  int16_t value, bool fromButton) {
        if (Send) Send(slideCommand(tile.Target(), subType, value));
        // A command raised by a button also counts as a click on the tile, reported once the
        // command has gone to Send.
        if (fromButton && OnItemClick) OnItemClick(&tile);
    };
}

std::optional<RSlideTile> slideTileOfViewer(const TPPTControlerListView& list, uint64_t viewerId) {
    const TPPTControlerItem* tile = list.Get_ViewItem_ByViewer(viewerId, ~uint64_t(0));
    if (!tile) return std::nullopt;
    return RSlideTile{tile->SlideTitles(), tile->CurrentSlide()};
}

}  // namespace console
