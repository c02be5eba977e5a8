/*
 * Converts between values and pixels for the track bars, composes their pictures and lays out the
 * volume control, without touching a widget. Fractions are cut off rather than rounded, and the
 * intermediate types are wide enough for the whole int64 range.
 */
#include "console/controls/track_geometry.h"

#include <QPainter>

#include <algorithm>

namespace console {

// For a position within the range the result lies in 0..barWidth; 4 of 0..1000 on 200 pixels is
// 0.8 and gives 0.
int32_t knobCentreOffset(int64_t position, int64_t min, int64_t max, int32_t barWidth) {
    if (max <= min || barWidth <= 0) return 0;
    // Differences in long double: exact over the whole int64 range, where the
    // int64 subtraction could overflow.
    const long double span = static_cast<long double>(max) - static_cast<long double>(min);
    const long double done = static_cast<long double>(position) - static_cast<long double>(min);
    return static_cast<int32_t>(done / span * static_cast<long double>(barWidth));
}

int64_t valueAtOffset(int32_t filled, int32_t barWidth, int64_t min, int64_t max) {
    if (max <= min || barWidth <= 0 || filled <= 0) return min;
    if (filled >= barWidth) return max;
    // Unsigned subtraction gives the true distance even where the signed one would overflow: the
    // whole int64 range yields 2^64 - 1.
    const uint64_t span = static_cast<uint64_t>(max) - static_cast<uint64_t>(min);
    const long double step = static_cast<long double>(filled) / static_cast<long double>(barWidth) *
                             static_cast<long double>(span);
    // The cap keeps a product rounded up in long double from passing max.
    const uint64_t offset = std::min<uint64_t>(static_cast<uint64_t>(step), span);
    return static_cast<int64_t>(static_cast<uint64_t>(min) + offset);
}

int32_t draggedKnobLeft(int32_t knobLeft, int32_t dx, int32_t barLeft, int32_t barWidth, int32_t knobWidth) {
    // The sum and both limits are 64-bit, so a huge dx clamps instead of wrapping.
    const int64_t lowest = static_cast<int64_t>(barLeft) - knobWidth / 2;
    const int64_t highest = lowest + std::max(0, barWidth);
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(knobLeft) + dx, lowest, highest));
}

QImage threePieceBar(const QImage& head, const QImage& middle, const QImage& tail, int32_t width) {
    if (width <= 0 || head.isNull()) return {};
    const int32_t height = head.height();
    QImage bar(width, height, QImage::Format_ARGB32);
    bar.fill(Qt::transparent);
    QPainter painter(&bar);
    const int32_t headWidth = head.width();
    painter.drawImage(QRect(0, 0, headWidth, height), head);
    if (!middle.isNull() && middle.width() > 0) {
        const int32_t step = middle.width();
        // Two separate truncations: width 21, head 4 and step 2 give 8 - 2 = 6 middles, and the
        // leftover pixel before the tail stays transparent. A count below zero draws none.
        const int32_t count = (width - headWidth) / step - headWidth / step;
        for (int32_t i = 0; i < count; ++i)
            painter.drawImage(QRect(headWidth + i * step, 0, step, height), middle);
    }
    // The skin's tail is taken as wide as its head.
    if (!tail.isNull()) painter.drawImage(QRect(width - headWidth, 0, headWidth, height), tail);
    return bar;
}

VolumeLayout volumeLayout(const VolumeLayoutIn& in) {
    const int32_t least = in.buttonWidth + in.knobWidth + 8;
    // Raised to the least width before the subtraction below, so the smallest int32 cannot
    // overflow it.
    const int32_t width = std::max(in.width, least);
    VolumeLayout out{};
    out.barWidth = std::max(0, width - least);
    out.barLeft = in.buttonLeft + in.buttonWidth + in.knobWidth / 2 + 8;
    out.barTop = in.knobTop + (in.knobHeight - in.barHeight) / 2;
    const int32_t volume = std::clamp(in.volume, 0, 100);
    // Knob and filled part both come from this one centre, so they meet exactly; volume 50 on 101
    // pixels is 50.5 and gives 50.
    const int32_t centre = out.barLeft + static_cast<int32_t>(volume / 100.0 * out.barWidth);
    out.knobLeft = centre - in.knobWidth / 2;
    out.knobTop = in.buttonTop + (in.buttonHeight - in.knobHeight) / 2;
    out.filledWidth = centre - out.barLeft;
    return out;
}

}  // namespace console
