#pragma once
// Colours travel through the system's records and settings as the platform's
// colour values: 0x00BBGGRR, red in the lowest byte.
#include <QColor>

#include <cstdint>

namespace panel {

constexpr int32_t clBlack = 0x00000000;
constexpr int32_t clRed = 0x000000FF;
constexpr int32_t clLime = 0x0000FF00;

inline QColor qColorFromTColor(int32_t color) {
    const auto v = static_cast<uint32_t>(color);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

inline int32_t tColorFromQColor(const QColor& c) {
    return static_cast<int32_t>(static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                                (static_cast<uint32_t>(c.blue()) << 16));
}

}  // namespace panel
