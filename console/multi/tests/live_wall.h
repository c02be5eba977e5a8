// The live-picture cases against the real host on a test wall of 2 x 2
// monitors: each monitor is covered in a colour of its own, and a picture of
// the wall shows it when each quarter has its monitor's colour.
#pragma once

#include <dlfcn.h>

#include <QColor>
#include <QImage>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "testsupport/x_canvas.h"

namespace console_test {

constexpr uint32_t kWallColours[4] = {0x00C02020, 0x0020C020, 0x002020C0, 0x00C0C020};
constexpr int kWallColourTolerance = 24;
constexpr int kWallColumns = 2, kWallRows = 2, kWallMonitorWidth = 960, kWallMonitorHeight = 540;

inline const std::filesystem::path& stagedMediaLibrary() {
    static const std::filesystem::path path = std::filesystem::path(WALL_STAGE_DIR) / "Bin" / "KWX" / "libmediabridge.so";
    return path;
}

// Kept mapped after the binding lets go, so that what the codec libraries
// hold to the end is reported against their own names.
inline bool pinStagedMediaLibrary() {
    static const bool pinned = dlopen(stagedMediaLibrary().c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr;
    return pinned;
}

// Every monitor covered by a window of its colour; false when one is not shown.
inline bool coverEachMonitor(testsupport::XCanvas& canvas) {
    for (int i = 0; i < kWallColumns * kWallRows; ++i)
        if (canvas.showWindow({(i % kWallColumns) * kWallMonitorWidth, (i / kWallColumns) * kWallMonitorHeight,
                               kWallMonitorWidth, kWallMonitorHeight},
                              kWallColours[i]) == 0)
            return false;
    return true;
}

// True when the middle half of each quarter has, on the mean, its monitor's colour.
inline bool showsTheWall(const QImage& picture) {
    if (picture.isNull() || picture.width() < 8 || picture.height() < 8) return false;
    const int w = picture.width() / kWallColumns, h = picture.height() / kWallRows;
    for (int m = 0; m < kWallColumns * kWallRows; ++m) {
        const int column = m % kWallColumns, row = m / kWallColumns;
        std::array<long, 3> sum{};
        long n = 0;
        for (int y = row * h + h / 4; y < row * h + 3 * h / 4; y += 2)
            for (int x = column * w + w / 4; x < column * w + 3 * w / 4; x += 2, ++n) {
                const QColor c = picture.pixelColor(x, y);
                sum[0] += c.red();
                sum[1] += c.green();
                sum[2] += c.blue();
            }
        for (int c = 0; c < 3; ++c) {
            const int want = static_cast<int>(kWallColours[m] >> (16 - 8 * c) & 0xFF);
            if (std::abs(static_cast<int>(sum[static_cast<size_t>(c)] / n) - want) > kWallColourTolerance)
                return false;
        }
    }
    return true;
}

}  // namespace console_test
