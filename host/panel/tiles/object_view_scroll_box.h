#pragma once
// The stacked list of picture tiles (TObjectViewItem): each tile 2 pixels
// under the one before, the first at the top left. The desktop-window and
// file lists derive from it.
#include "host/panel/tiles/object_view_item.h"
#include "host/panel/tiles/tile_box.h"

namespace panel {

class TObjectViewScrollBox : public TTileBox {
public:
    explicit TObjectViewScrollBox(QWidget* owner = nullptr);

    // The new tile, locked until its filler unlocks it; null when it could not be made.
    TObjectViewItem* Add_ViewItem(double Imageratio_f64i, int32_t ItemWidth_n32i, int32_t ItemHeight_n32i);
    TObjectViewItem* Get_ObjectViewItem(int32_t index) const;
    TObjectViewItem* Selected() const;
};

}  // namespace panel
