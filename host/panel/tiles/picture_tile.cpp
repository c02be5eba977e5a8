/*
 * Places the picture and both text lines through one shared layout function, at construction and
 * again on each resize.
 */
#include "host/panel/tiles/picture_tile.h"

#include <QFont>

#include <algorithm>

#include "host/panel/kit/drag_start.h"

namespace panel {
namespace {

TLabel* label(QWidget* parent, int size) {
    auto* l = passiveChild(new TLabel(parent));
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(size);
    l->setFont(f);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

}  // namespace

TPictureTile::TPictureTile(QWidget* owner, int32_t width, int32_t height)
    : TViewTile(owner), Image_tm(passiveChild(new TImage(this))), Upper_tm(label(this, 24)), Info_tm(label(this, 18)) {
    Image_tm->setAlignment(Qt::AlignCenter);
    // Raised to at least 1 x 1, so a zero or negative size still gives a usable widget.
    resize(std::max(1, width), std::max(1, height));
    // Called directly, since Qt holds back the resize event until the widget is shown.
    layOutPictureTile(*this, *Image_tm, *Upper_tm, *Info_tm);
    SetDisplayDragImage(this);
}

void TPictureTile::resizeEvent(QResizeEvent* event) {
    TViewTile::resizeEvent(event);
    layOutPictureTile(*this, *Image_tm, *Upper_tm, *Info_tm);
}

}  // namespace panel
