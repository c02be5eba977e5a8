#pragma once
// Where the knobs of the track bars and the volume control sit, and which
// value a knob position stands for: pure arithmetic, so the widgets and the
// tests share it.
#include <QImage>

#include <cfloat>
#include <cstdint>

namespace console {

// A 64-bit range over a few hundred pixels needs every bit of the position:
// a 53-bit double rounds 10^16 - 1 up to 10^16 and moves the knob a pixel.
static_assert(LDBL_MANT_DIG >= 64, "knob placement needs a 64-bit mantissa");

// Pixels from the bar's left to the knob's centre, truncated toward zero;
// 0 when the range is empty or the bar has no width.
int32_t knobCentreOffset(int64_t position, int64_t min, int64_t max, int32_t barWidth);

// The value a knob centre `filled` pixels right of the bar's left stands for:
// min + Trunc(filled / barWidth x (max - min)); min when the bar has no width.
int64_t valueAtOffset(int32_t filled, int32_t barWidth, int64_t min, int64_t max);

// The knob's left after a drag by dx, kept between the knob centred on the
// bar's left end and centred on its right end.
int32_t draggedKnobLeft(int32_t knobLeft, int32_t dx, int32_t barLeft, int32_t barWidth, int32_t knobWidth);

// A bar picture of the given width from head, middle and tail pieces: the
// head at 0, whole middle pieces after it, the tail (as wide as the head) at
// the right end. Null when width or the pieces give nothing to draw.
QImage threePieceBar(const QImage& head, const QImage& middle, const QImage& tail, int32_t width);

// The volume control's pieces for a button at (buttonLeft, buttonTop).
struct VolumeLayoutIn {
    int32_t buttonLeft, buttonTop, buttonWidth, buttonHeight;
    int32_t knobWidth, knobHeight, knobTop;  // knobTop: before the layout moves it
    int32_t barHeight;
    int32_t width;   // the control's requested width
    int32_t volume;  // percent
};
struct VolumeLayout {
    int32_t barLeft, barTop, barWidth;
    int32_t knobLeft, knobTop;
    int32_t filledWidth;
};
VolumeLayout volumeLayout(const VolumeLayoutIn& in);

}  // namespace console
