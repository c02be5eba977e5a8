#pragma once
// The skinned button's window outlines and caption lines. Pure: the button
// applies them with a region and draws along the same points.
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/panel/kit/regions.h"

namespace console {

// The stored tab shapes (0 slanted tab, 1 middle link of a chain, 2 first
// link, 3 last link); cutX and cutY are the step sizes. None for any other
// index.
std::optional<std::vector<QPoint>> storedShapeOutline(int32_t index, int32_t width, int32_t height,
                                                      int32_t cutX, int32_t cutY);

// Where each line of a wrapped caption goes inside the caption rectangle.
struct CaptionLine {
    QString text;
    QPoint at;  // top-left of the text
};
using TextWidth = std::function<int(const QString&)>;
// Cut at CR LF, then by characters to the rectangle's width, each line centred
// across it; the block is centred vertically with 2 pixels per line spacing,
// never above the margin. Empty when the caption is empty or the rectangle
// has no room.
std::vector<CaptionLine> wrappedCaption(const QString& caption, int32_t rectWidth, int32_t rectHeight,
                                        int32_t margin, int32_t lineHeight, const TextWidth& textWidth);

// The width ResizeByCaption gives.
int32_t widthForCaption(int32_t captionWidth, bool storedShape, int32_t cutX);

}  // namespace console
