#include "host/panel/kit/button_faces.h"

#include <algorithm>

namespace panel {

int32_t cornerSizeOf(int32_t side) {
    if (side < 12) return 3;
    if (side <= 67) return side / 4;
    return 16;
}

int32_t buttonCornerSize(int32_t width, int32_t height) {
    return std::min(cornerSizeOf(width), cornerSizeOf(height));
}

std::array<Polyline3, 4> onOffBarChevrons(int32_t width, int32_t height, bool opened) {
    const int32_t x0 = width - 40;
    const int32_t t = (height - 14) / 2;
    std::array<Polyline3, 4> lines{};
    if (opened) {
        const int32_t b = height - t;
        const int32_t ys[] = {b, b - 1, b - 5, b - 6};
        for (size_t i = 0; i < 4; ++i) lines[i] = {QPoint(x0, ys[i]), {x0 + 8, ys[i] - 8}, {x0 + 17, ys[i] + 1}};
    } else {
        const int32_t ys[] = {t, t + 1, t + 5, t + 6};
        for (size_t i = 0; i < 4; ++i) lines[i] = {QPoint(x0, ys[i]), {x0 + 8, ys[i] + 8}, {x0 + 17, ys[i] - 1}};
    }
    return lines;
}

std::array<Polyline3, 4> simpleBarChevrons(int32_t width, int32_t height, bool opened) {
    const int32_t x = (width - 24) / 2;
    const int32_t t = (height - 24) / 2;
    std::array<Polyline3, 4> lines{};
    if (opened) {
        const int32_t b = height - t;
        const int32_t ys[] = {b, b - 1, b - 9, b - 10};
        for (size_t i = 0; i < 4; ++i)
            lines[i] = {QPoint(x, ys[i]), {x + 12, ys[i] - 12}, {x + 25, ys[i] + 1}};
    } else {
        const int32_t ys[] = {t, t + 1, t + 9, t + 10};
        for (size_t i = 0; i < 4; ++i)
            lines[i] = {QPoint(x, ys[i]), {x + 12, ys[i] + 12}, {x + 25, ys[i] - 1}};
    }
    return lines;
}

std::array<QPoint, 6> simpleBarLine(int32_t width, int32_t height, bool opened) {
    const int32_t s = (height - 30) / 2;
    const int32_t o = (width - 80) / 2;
    const int32_t low = s + 30, high = s;
    const int32_t outer = opened ? low : high, step = opened ? high : low;
    return {QPoint(0, outer), {o - 30, outer}, {o, step}, {o + 80, step}, {o + 110, outer}, {width, outer}};
}

}  // namespace panel
