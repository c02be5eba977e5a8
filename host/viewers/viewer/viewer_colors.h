#pragma once
// Colours as the system stores them: COLORREF numbers, red in the low byte.
#include <QColor>

#include <cstdint>

namespace viewers {

constexpr int32_t kSplitViewerColor = 6302729;  // $602C09
constexpr int32_t kFreeViewerColor = 4859173;
constexpr int32_t kNestedViewerColor = 5907749;  // nested free viewers alternate with the one above

// Negative numbers name system colours, which this platform does not have:
// they show as black.
inline QColor colorOf(int32_t colorRef) {
    if (colorRef < 0) return QColor(0, 0, 0);
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

inline int32_t colorRefOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

}  // namespace viewers
