#pragma once
// The three controller lists. The web and slide lists send their tiles'
// page and slide commands themselves; the media list's commands are its
// owner's (see controler_owner.h). Main thread only.
#include <QStringList>

#include <cstdint>
#include <optional>

#include "console/multi/controllers/controler_commands.h"
#include "console/multi/controllers/controler_list.h"
#include "console/multi/controllers/media_controler_item.h"
#include "console/multi/controllers/ppt_controler_item.h"
#include "console/multi/controllers/web_controler_item.h"

namespace console {

class TMediaPlayControlerListView : public TControlerListOf<TMediaPlayControlerItem, EControlerKind::Media> {
public:
    using TControlerListOf::TControlerListOf;
};

class TWEBControlerListView : public TControlerListOf<TWEBControlerItem, EControlerKind::Web> {
public:
    using TControlerListOf::TControlerListOf;
    ControlerSend Send;  // empty: nothing is sent

protected:
    void wireItem(TControlerItem& item) override;
};

class TPPTControlerListView : public TControlerListOf<TPPTControlerItem, EControlerKind::Slides> {
public:
    using TControlerListOf::TControlerListOf;
    ControlerSend Send;  // empty: nothing is sent

protected:
    void wireItem(TControlerItem& item) override;
};

// The slide tile of a viewer as the viewer editor copies it.
struct RSlideTile {
    QStringList Titles;
    int32_t CurrentSlide = -1;
};
std::optional<RSlideTile> slideTileOfViewer(const TPPTControlerListView& list, uint64_t viewerId);

}  // namespace console
