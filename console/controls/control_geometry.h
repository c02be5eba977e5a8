#pragma once
// Where the parts of the consoles' edits, number boxes and list tiles go.
// Pure: the widgets call these at each resize.
#include <QRect>

#include <cstdint>

namespace console {

// The one line of a vertically centred edit: [top, bottom) of the client.
struct LineBand {
    int32_t top;
    int32_t bottom;
    bool operator==(const LineBand&) const = default;
};
LineBand centredLineBand(int32_t clientHeight, int32_t lineHeight);

// A list tile's thumbnail face: at (8, 8), as high as the tile less 16, and
// 17/11 of that wide, rounded to the nearest pixel; empty on a tile too low.
QRect tileFaceRect(int32_t itemHeight);
// The name label beside it, to 8 pixels before the tile's right.
QRect tileLabelRect(const QRect& face, int32_t itemWidth);

// A number box's panel: up arrow at the left, down arrow at the right, the
// edit between them 4 pixels right of the up arrow.
struct NumberBoxLayout {
    QRect up;
    QRect edit;
    QRect down;
};
NumberBoxLayout numberBoxLayout(int32_t panelWidth, int32_t panelHeight, int32_t upPictureWidth,
                                int32_t downPictureWidth);

}  // namespace console
