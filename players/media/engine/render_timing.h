#pragma once
// The render thread's rules, free of FFmpeg: how long a frame waits, how the
// speed scales that wait, how far video catches up with the sound, and which
// size the frames are scaled to.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/window_painter.h"

namespace mediaengine {

struct SpeedScale {
    int8_t speed;  // a PlaySpeed_e8m code
    int64_t multiply;
    int64_t divide;
};

// Speeds not listed play the wait as it is.
constexpr SpeedScale kSpeedScales[] = {
    {-4, 4, 1},
    {-2, 2, 1},
    {2, 1, 2},
    {4, 1, 4},
};

constexpr int64_t scaledWaitMs(int64_t waitMs, int8_t speed) {
    for (const SpeedScale& scale : kSpeedScales)
        if (scale.speed == speed)
            return waitMs * scale.multiply / scale.divide;
    return waitMs;
}

// How much sooner the next frame shows when the picture lags the sound
// (audio time A, video time V, frame time F, all ms; A < 0: no sound yet):
// a quarter of the lag beyond two frames, a sixteenth beyond one.
constexpr int64_t catchUpLagMs(int64_t audioMs, int64_t videoMs, int64_t frameMs) {
    if (audioMs < 0 || videoMs + frameMs >= audioMs)
        return 0;
    return videoMs + 2 * frameMs < audioMs ? (audioMs - videoMs) / 4 : (audioMs - videoMs) / 16;
}

// The wait before a frame at framePts after one shown at prevPts. The
// catch-up applies at normal speed only.
constexpr int64_t frameWaitMs(int64_t framePts, int64_t prevPts, int8_t speed, int64_t lagMs) {
    int64_t wait = scaledWaitMs(framePts - prevPts - 1, speed);
    if (speed == 0 && lagMs > 0)
        wait -= lagMs;
    return wait;
}

// The size frames are scaled to: the presented control's or else the
// window's client size (made even), else the zoom size; what is below 1
// takes the coded size, and no side grows beyond it.
inline platform::WindowSize renderTargetSize(platform::WindowSize zoom,
                                             std::optional<platform::WindowSize> control,
                                             std::optional<platform::WindowSize> window,
                                             platform::WindowSize coded) {
    platform::WindowSize target = zoom;
    if (control)
        target = {control->width & ~1, control->height & ~1};
    else if (window)
        target = {window->width & ~1, window->height & ~1};
    if (target.width < 1)
        target.width = coded.width;
    if (target.height < 1)
        target.height = coded.height;
    return {std::min(target.width, coded.width), std::min(target.height, coded.height)};
}

}  // namespace mediaengine
