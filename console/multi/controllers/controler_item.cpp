#include "console/multi/controllers/controler_item.h"

#include <QtCore/qresource.h>

#include "common/base/arithmetic_function.h"
#include "console/controls/skin.h"
#include "host/panel/kit/image.h"

// Outside any namespace, as Q_INIT_RESOURCE needs; a static library's
// resources are dropped by the linker unless something refers to them.
static void registerControlerPictures() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(console_controllers);
        return true;
    }();
    (void)registered;
}

namespace console {

TControlerItem::TControlerItem(const QString& backgroundBase, QWidget* parent)
    : TListItemPanel<TControlerItem>(parent), backgroundBase_(backgroundBase) {
    registerControlerPictures();
    background_ = new panel::TImage(this);
    background_->SetStretch(true);
    passMouseThrough({background_});
    showBackground(1);
}

TControlerItem::~TControlerItem() = default;

void TControlerItem::Recreate(uint64_t viewerId, int32_t width, int32_t height) {
    ID_u64m = TArithmeticFunction::CreateID();
    WindowViewerID_u64m = viewerId;
    Index_n32m = 0;
    Updating_b8m = false;
    Selected_b8m = false;
    Tag = 0;
    thumbnailsCut_ = 0;
    clearOwnerHandlers();
    resetState();
    showBackground(1);
    resize(width, height);
    layOut();
}

void TControlerItem::FreeToIdle() {
    hide();
    ID_u64m = 0;
    WindowViewerID_u64m = 0;
    PlayerHWND_u64m = 0;
    Index_n32m = -1;
    Updating_b8m = false;
    Selected_b8m = false;
    Tag = 0;
    OnResize_fm = nullptr;
    OnClick_fm = nullptr;
    OnDblClick_fm = nullptr;
    OnMouseDown_fm = nullptr;
    OnMouseUp_fm = nullptr;
    OnMouseMove_fm = nullptr;
    OnMouseEnter_fm = nullptr;
    OnMouseLeave_fm = nullptr;
    OnMouseWheel_fm = nullptr;
    clearOwnerHandlers();
    resetState();
}

void TControlerItem::SetSelected_b8p(bool selected) {
    Selected_b8m = selected;
    showBackground(selected ? 3 : 1);
}

void TControlerItem::showHoverFace(bool hovered) { showBackground(hovered ? 2 : 1); }

void TControlerItem::showBackground(int face) {
    loadSkin(*background_, backgroundBase_ + QStringLiteral("_%1").arg(face));
}

void TControlerItem::ShowThumbnail(const QImage& picture) {
    if (!thumbnail_ || !thumbnail_->SetPicture(picture)) return;
    ++thumbnailsCut_;
}

void TControlerItem::resizeEvent(QResizeEvent* event) {
    TListItemPanel<TControlerItem>::resizeEvent(event);
    background_->setGeometry(rect());
    layOut();
    fireResize();
}

}  // namespace console
