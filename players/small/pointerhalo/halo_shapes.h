#pragma once
// The pointer overlay's pictures: which shape a cursor stands for (by the
// table of 30 cursor names the host teaches), where the picture sits against
// the pointer, and the pictures themselves, drawn on white, which is cut away.
#include <array>
#include <cstdint>
#include <vector>

#include <QImage>

#include "platform/window_shape.h"

namespace pointerhalo {

enum class EHaloShape {
    PTZ_Up, PTZ_Right, PTZ_Down, PTZ_Left, Magnifier, Arrow, Cross, IBeam, NO, SizeAll,
    SizeNESW, SizeNS, SizeNWSE, SizeWE, HourGlass, HSplit, VSplit, Drag,
};

constexpr size_t kCursorSlots = 30;
// Cursor name atoms by slot; 0: not taught (and never matches).
using CursorTable = std::array<uint32_t, kCursorSlots>;

// The shape for a cursor, first match of the table; an unknown one is the arrow.
EHaloShape shapeFor(const CursorTable& table, uint32_t cursor);

// Side of the square pictures: 0 small, 1 middle, anything else large.
int pictureSide(uint32_t cursorSize);

struct HaloPoint {
    int x = 0;
    int y = 0;
    bool operator==(const HaloPoint&) const = default;
};
// Where the picture's top-left goes for the pointer at x, y. atPointer: the
// shown cursor is the arrow's (slot 1), whose picture has its tip at the pointer.
HaloPoint placeHalo(EHaloShape shape, bool atPointer, int x, int y, int side, uint32_t cursorSize);

// The picture, side x side, on white (the key colour).
QImage haloPicture(EHaloShape shape, uint32_t cursorSize);
// The picture's drawn pixels as rectangles (the window's shape).
std::vector<platform::ShapeRect> drawnRects(const QImage& picture);

}  // namespace pointerhalo
