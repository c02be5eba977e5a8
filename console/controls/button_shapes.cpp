/*
 * Computes outlines and caption positions from plain numbers, without touching a widget. Outlines
 * are point lists that start at the top left corner; caption lines come from the kit's label
 * cutter and are then placed one below another.
 */
#include "console/controls/button_shapes.h"

#include <algorithm>
#include <climits>

#include "host/panel/kit/label.h"

namespace console {

std::optional<std::vector<QPoint>> storedShapeOutline(int32_t index, int32_t width, int32_t height,
                                                      int32_t cutX, int32_t cutY) {
    // a is where a sloped side begins: height 30 and cutY 6 give 12, so the slope runs from 12 to
    // 18 and is cutY high.
    const int32_t w = width, h = height, x = cutX, y = cutY, a = (height - cutY) / 2;
    switch (index) {
        case 0: return std::vector<QPoint>{{0, 0}, {x, y}, {x, h}, {w, h}, {w - x, h - y}, {w - x, 0}};
        case 1:
            return std::vector<QPoint>{{0, 0}, {0, a}, {x, h - a}, {x, h}, {w, h}, {w, h - a}, {w - x, a}, {w - x, 0}};
        case 2: return std::vector<QPoint>{{0, 0}, {0, h}, {w, h}, {w, h - a}, {w - x, a}, {w - x, 0}};
        case 3: return std::vector<QPoint>{{0, 0}, {0, a}, {x, h - a}, {x, h}, {w, h}, {w, 0}};
        default: return std::nullopt;
    }
}

std::vector<CaptionLine> wrappedCaption(const QString& caption, int32_t rectWidth, int32_t rectHeight,
                                        int32_t margin, int32_t lineHeight, const TextWidth& textWidth) {
    // The kit's label cuts lines by the same rule: at any character, at least
    // one per piece.
    std::vector<CaptionLine> out;
    if (rectWidth <= 0 || rectHeight <= 0) return out;
    const QStringList lines = panel::labelLines(caption, rectWidth, textWidth);
    // Wide enough for any rectangle, margin and line count a caption holds.
    const auto n = static_cast<int64_t>(lines.size());
    // Two lines of 12 in a height of 40 with margin 4: 4 + (40 - 28) / 2 = 10, and the second line
    // starts at 23.
    int64_t top = std::max<int64_t>(0, margin + (rectHeight - n * (int64_t{lineHeight} + 2)) / 2);
    for (const QString& line : lines) {
        // Negative when a single character is wider than the rectangle.
        const int64_t left = (int64_t{rectWidth} - textWidth(line)) / 2 + margin;
        out.push_back({line, QPoint(static_cast<int>(std::clamp<int64_t>(left, INT_MIN, INT_MAX)),
                                    static_cast<int>(std::clamp<int64_t>(top, INT_MIN, INT_MAX)))});
        top += int64_t{lineHeight} + 1;
    }
    return out;
}

int32_t widthForCaption(int32_t captionWidth, bool storedShape, int32_t cutX) {
    // Text of 50 with a stored shape and cutX 6 gives 50 + 16 + 12 = 78.
    return captionWidth + 16 + (storedShape ? 2 * cutX : 0);
}

}  // namespace console
