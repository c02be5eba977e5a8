#include "host/panel/tiles/object_view_scroll_box.h"

#include <exception>

namespace panel {

TObjectViewScrollBox::TObjectViewScrollBox(QWidget* owner) : TTileBox(owner) {}

TObjectViewItem* TObjectViewScrollBox::Add_ViewItem(double Imageratio_f64i, int32_t ItemWidth_n32i,
                                                     int32_t ItemHeight_n32i) {
    try {
        auto tile = makeTile<TObjectViewItem>(Content(), Imageratio_f64i, ItemWidth_n32i, ItemHeight_n32i);
        TObjectViewItem* item = tile.get();
        item->SetName_s16p({});
        item->SetInfo_s16p({});
        adopt(std::move(tile));
        return item;
    } catch (const std::exception&) {
        return nullptr;
    }
}

TObjectViewItem* TObjectViewScrollBox::Get_ObjectViewItem(int32_t index) const {
    return static_cast<TObjectViewItem*>(TileAt(index));
}

TObjectViewItem* TObjectViewScrollBox::Selected() const { return static_cast<TObjectViewItem*>(SelectedTile()); }

}  // namespace panel
