#pragma once
// A list tile with a 4:3 picture at the left and two text lines beside it
// (the desktop-window and depot-file lists). The children only show: the
// mouse goes through them to the tile.
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/tiles/view_tile.h"

namespace panel {

class TPictureTile : public TViewTile {
public:
    TPictureTile(QWidget* owner, int32_t width, int32_t height);

    TImage* Image_tp() const { return Image_tm; }
    TLabel* Info_tp() const { return Info_tm; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    TLabel* Upper_tp() const { return Upper_tm; }

private:
    TImage* Image_tm;
    TLabel* Upper_tm;
    TLabel* Info_tm;
};

}  // namespace panel
