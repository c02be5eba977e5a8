/*
 * Finds the shape for a cursor, draws it and works out where its window goes. shapeFor scans a
 * fixed table of slots, outline gives the shape as a path in a unit square, and haloPicture scales
 * that path to the side from pictureSide and paints it over the key colour. drawnRects then turns
 * each pixel that is not the key into part of a rectangle, so neither the fill nor the line colour
 * may equal the key.
 */
#include "players/small/pointerhalo/halo_shapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace pointerhalo {
namespace {

// Ties up to three slots of the cursor table to one shape; shapeFor skips the entries of -1.
struct ShapeRow {
    std::array<int, 3> cursorSlots;  // -1: none
    EHaloShape shape;
};

// First match wins; the order is the host's.
const ShapeRow kShapeRows[] = {
    {{21, 22, -1}, EHaloShape::PTZ_Up},    {{25, 26, -1}, EHaloShape::PTZ_Left},  {{27, 28, -1}, EHaloShape::PTZ_Right},
    {{23, 24, -1}, EHaloShape::PTZ_Down},  {{29, -1, -1}, EHaloShape::Magnifier},     {{0, 7, 18}, EHaloShape::HourGlass},
    {{9, -1, -1}, EHaloShape::IBeam},          {{2, -1, -1}, EHaloShape::Cross},          {{16, -1, -1}, EHaloShape::SizeNWSE},
    {{14, -1, -1}, EHaloShape::SizeNESW},      {{17, -1, -1}, EHaloShape::SizeWE},        {{15, -1, -1}, EHaloShape::SizeNS},
    {{13, -1, -1}, EHaloShape::SizeAll},       {{11, -1, -1}, EHaloShape::NO},            {{4, 10, -1}, EHaloShape::Drag},
    {{8, -1, -1}, EHaloShape::HSplit},         {{20, -1, -1}, EHaloShape::VSplit},
};

// The top byte is set because RGB32 pixels carry 0xFF there, and drawnRects compares all 32 bits.
constexpr QRgb kKey = 0xFFFFFFFF;
const QColor kFill(255, 200, 0);
const QColor kLine(0, 0, 0);

// A double-headed arrow along the line from a to b (picture units 0..1).
QPainterPath doubleArrow(QPointF a, QPointF b) {
    QPainterPath p;
    // n is d turned by a quarter and shortened, so heads and shaft grow with the arrow's length.
    // From (0, 0.5) to (1, 0.5), d is (1, 0) and n is (0, 0.18): each head is 0.28 long and 0.36
    // wide, the shaft 0.144 thick.
    const QPointF d = b - a;
    const QPointF n(-d.y() * 0.18, d.x() * 0.18);
    const QPointF head = d * 0.28;
    p.addPolygon(QPolygonF({a, a + head + n, a + head + n * 0.4, b - head + n * 0.4, b - head + n, b, b - head - n,
                            b - head - n * 0.4, a + head - n * 0.4, a + head - n, a}));
    return p;
}

QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath p;
    p.addPolygon(QPolygonF({a, b, c, a}));
    return p;
}

QPainterPath bar(double x, double y, double w, double h) {
    QPainterPath p;
    p.addRect(x, y, w, h);
    return p;
}

// In picture units (0..1 each way).
QPainterPath outline(EHaloShape shape) {
    switch (shape) {
    case EHaloShape::PTZ_Up: return triangle({0.5, 0.0}, {1.0, 0.6}, {0.0, 0.6});
    case EHaloShape::PTZ_Down: return triangle({0.5, 1.0}, {0.0, 0.4}, {1.0, 0.4});
    case EHaloShape::PTZ_Left: return triangle({0.0, 0.5}, {0.6, 0.0}, {0.6, 1.0});
    case EHaloShape::PTZ_Right: return triangle({1.0, 0.5}, {0.4, 1.0}, {0.4, 0.0});
    case EHaloShape::Magnifier: {
        QPainterPath p;
        // Under the path's default odd-even filling the smaller circle inside the larger one is a
        // hole, which leaves a ring.
        p.addEllipse(QPointF(0.62, 0.62), 0.36, 0.36);
        p.addEllipse(QPointF(0.62, 0.62), 0.22, 0.22);
        p.addPolygon(QPolygonF({{0.0, 0.1}, {0.1, 0.0}, {0.4, 0.3}, {0.3, 0.4}, {0.0, 0.1}}));
        return p;
    }
    case EHaloShape::Arrow: {
        QPainterPath p;
        p.addPolygon(QPolygonF({{0.0, 0.0}, {0.0, 0.85}, {0.22, 0.65}, {0.38, 1.0}, {0.52, 0.94},
                                {0.36, 0.6}, {0.62, 0.6}, {0.0, 0.0}}));
        return p;
    }
    case EHaloShape::Cross: return bar(0.42, 0.0, 0.16, 1.0).united(bar(0.0, 0.42, 1.0, 0.16));
    case EHaloShape::IBeam:
        return bar(0.44, 0.08, 0.12, 0.84).united(bar(0.25, 0.0, 0.5, 0.1)).united(bar(0.25, 0.9, 0.5, 0.1));
    case EHaloShape::NO: {
        QPainterPath p;
        p.addEllipse(QPointF(0.5, 0.5), 0.5, 0.5);
        p.addEllipse(QPointF(0.5, 0.5), 0.36, 0.36);
        return p.united(doubleArrow({0.2, 0.2}, {0.8, 0.8}).intersected(bar(0.05, 0.05, 0.9, 0.9)));
    }
    case EHaloShape::SizeAll: return doubleArrow({0.5, 0.0}, {0.5, 1.0}).united(doubleArrow({0.0, 0.5}, {1.0, 0.5}));
    case EHaloShape::SizeNESW: return doubleArrow({1.0, 0.0}, {0.0, 1.0});
    case EHaloShape::SizeNWSE: return doubleArrow({0.0, 0.0}, {1.0, 1.0});
    case EHaloShape::SizeNS: return doubleArrow({0.5, 0.0}, {0.5, 1.0});
    case EHaloShape::SizeWE: return doubleArrow({0.0, 0.5}, {1.0, 0.5});
    case EHaloShape::HourGlass:
        return triangle({0.1, 0.0}, {0.9, 0.0}, {0.5, 0.5}).united(triangle({0.5, 0.5}, {0.9, 1.0}, {0.1, 1.0}));
    case EHaloShape::HSplit: return doubleArrow({0.0, 0.5}, {1.0, 0.5}).united(bar(0.45, 0.0, 0.1, 1.0));
    case EHaloShape::VSplit: return doubleArrow({0.5, 0.0}, {0.5, 1.0}).united(bar(0.0, 0.45, 1.0, 0.1));
    case EHaloShape::Drag:
        // The smaller rectangle cut from the larger leaves a frame 0.07 thick on each side, for
        // example from 0.55 to 0.62 at the left.
        return outline(EHaloShape::Arrow).united(bar(0.55, 0.7, 0.45, 0.3).subtracted(bar(0.62, 0.77, 0.31, 0.16)));
    }
    return {};
}

}  // namespace

EHaloShape shapeFor(const CursorTable& table, uint32_t cursor) {
    // Untaught slots hold 0, so without this a cursor of 0 would match one of them: with an empty
    // table, slot 21 and so PTZ_Up.
    if (cursor == 0) return EHaloShape::Arrow;
    for (const ShapeRow& row : kShapeRows)
        for (int slot : row.cursorSlots)
            if (slot >= 0 && table[static_cast<size_t>(slot)] == cursor) return row.shape;
    return EHaloShape::Arrow;
}

int pictureSide(uint32_t cursorSize) {
    switch (cursorSize) {
    case 0: return 32;
    case 1: return 48;
    default: return 64;
    }
}

// Puts the part of the picture that points at something on the pointer. With side 48 and the
// pointer at (100, 100), PTZ_Up goes to (76, 100), its tip in the middle of the top edge, and
// PTZ_Right to (52, 76), its tip in the middle of the right edge.
HaloPoint placeHalo(EHaloShape shape, bool atPointer, int x, int y, int side, uint32_t cursorSize) {
    if (atPointer) return {x, y};
    const int half = side / 2;
    switch (shape) {
    case EHaloShape::PTZ_Up: return {x - half, y};
    case EHaloShape::PTZ_Left: return {x, y - half};
    case EHaloShape::PTZ_Right: return {x - side, y - half};
    case EHaloShape::PTZ_Down: return {x - half, y - side};
    case EHaloShape::Magnifier: {
        // These offsets put the middle of the lens, at 0.62 in outline, on the pointer: 0.62 of
        // the sides 32, 48 and 64 is about 20, 30 and 40.
        const int d = cursorSize == 0 ? -20 : cursorSize == 1 ? -30 : -40;
        return {x + d, y + d};
    }
    default: return {x - half, y - half};
    }
}

QImage haloPicture(EHaloShape shape, uint32_t cursorSize) {
    const int side = pictureSide(cursorSize);
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(kKey);
    QPainter painter(&picture);
    // No smoothing: a blended edge pixel would be neither key nor picture.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Leaves a margin of one pixel for the pen: at side 48 the unit square covers pixels 1 to 47.
    const double inner = side - 2;
    painter.translate(1, 1);
    painter.scale(inner, inner);
    QPen pen(kLine);
    pen.setWidthF(1.5 / inner);
    painter.setPen(pen);
    painter.setBrush(kFill);
    painter.drawPath(outline(shape).simplified());
    return picture;
}

std::vector<platform::ShapeRect> drawnRects(const QImage& picture) {
    std::vector<platform::ShapeRect> rects;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        // The loop has no step of its own: the body moves x past one key pixel or past a whole
        // run.
        for (int x = 0; x < picture.width();) {
            if (row[x] == kKey) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture.width() && row[x] != kKey) ++x;
            // A run that continues the one above in the same columns grows it.
            auto above = std::find_if(rects.rbegin(), rects.rend(), [&](const platform::ShapeRect& r) {
                return r.y + r.height == y && r.x == start && r.width == x - start;
            });
            // A run at row 4, columns 10 to 19, turns {10, 3, 10, 1} into {10, 3, 10, 2}; a run
            // one column wider starts a new rectangle.
            if (above != rects.rend()) ++above->height;
            else rects.push_back({start, y, x - start, 1});
        }
    }
    return rects;
}

}  // namespace pointerhalo
