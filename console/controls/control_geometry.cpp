#include "console/controls/control_geometry.h"

#include <algorithm>
#include <cmath>

namespace console {

LineBand centredLineBand(int32_t clientHeight, int32_t lineHeight) {
    const int64_t top = (int64_t{clientHeight} - lineHeight) / 2;
    const int64_t bottom = top + lineHeight;
    const auto fit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {fit(top), fit(bottom)};
}

QRect tileFaceRect(int32_t itemHeight) {
    const int64_t height = std::max<int64_t>(0, int64_t{itemHeight} - 16);
    // Half away from zero: 44 x 17 / 11 = 68 exactly, 45 x 17 / 11 = 69.5 gives 70.
    const auto width = static_cast<int32_t>(std::llround(static_cast<double>(height) * 17.0 / 11.0));
    return QRect(8, 8, width, static_cast<int32_t>(height));
}

QRect tileLabelRect(const QRect& face, int32_t itemWidth) {
    const int32_t left = face.x() + face.width() + 12;
    return QRect(left, face.y(), std::max(0, itemWidth - 8 - left), face.height());
}

NumberBoxLayout numberBoxLayout(int32_t panelWidth, int32_t panelHeight, int32_t upPictureWidth,
                                int32_t downPictureWidth) {
    const int32_t h = std::max(0, panelHeight);
    const int32_t up = upPictureWidth + 8 < h ? upPictureWidth + 8 : h;
    const int32_t down = downPictureWidth + 4 < h ? downPictureWidth + 4 : h;
    const int32_t edit = std::max(0, panelWidth - up - down - 10);
    return {QRect(0, 0, up, h), QRect(up + 4, 0, edit, h), QRect(panelWidth - down, 0, down, h)};
}

}  // namespace console
