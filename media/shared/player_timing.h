#pragma once
// The players' timing rules, kept free of FFmpeg and SDL so that every player
// (the media library's and the engine's) and the tests share one copy.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace mediashared {

constexpr int32_t kDefaultFps = 25;

// Whole frames per second of an average frame rate; a rate that is unknown
// (zero denominator) or below one frame a second gives the default.
constexpr int32_t framesPerSecond(int num, int den) {
    if (den == 0) return kDefaultFps;
    const int fps = num / den;
    return fps < 1 ? kDefaultFps : fps;
}

// Whole ms per frame at a whole frame rate (29 fps: 34 ms); the default rate's
// for what is not a rate at all.
constexpr int32_t frameTimeMs(int32_t fps) {
    return 1000 / (fps < 1 ? kDefaultFps : fps);
}

// The frame interval for a new speed, truncated to whole ms; nullopt when the
// speed is to be ignored (0, and what is not a positive finite number, which
// would give no interval at all).
inline std::optional<int64_t> frameIntervalForSpeed(int64_t baseIntervalMs, float speed) {
    if (!std::isfinite(speed) || speed <= 0.0f) return std::nullopt;
    const double interval = static_cast<double>(baseIntervalMs) / static_cast<double>(speed);
    if (interval >= 1e12) return std::nullopt;
    return static_cast<int64_t>(interval);
}

// SDL buffer length in sample frames: about a thirtieth of a second, a power
// of two, at least 512.
inline uint16_t audioBufferSamples(int frequency) {
    const int perThirtieth = frequency / 30;
    int power = 0;
    while (perThirtieth >> (power + 1)) ++power;  // floor(log2)
    const int samples = perThirtieth > 0 ? 1 << (power + 1) : 2;
    return static_cast<uint16_t>(samples < 512 ? 512 : (samples > 32768 ? 32768 : samples));
}

// Plays samples at another speed by picking sample frame floor(j * speed) for
// output frame j: frames / speed frames come out (no pitch correction; the
// output is muted at such speeds anyway).
inline void pickSamplesForSpeed(const uint8_t* in, int frames, int bytesPerFrame, float speed,
                                std::vector<uint8_t>& out) {
    out.clear();
    if (frames <= 0 || bytesPerFrame <= 0 || !(speed > 0.0f)) return;
    const int outFrames = static_cast<int>(frames / speed);
    out.resize(static_cast<size_t>(outFrames) * bytesPerFrame);
    for (int j = 0; j < outFrames; ++j) {
        int source = static_cast<int>(std::floor(j * static_cast<double>(speed)));
        if (source >= frames) source = frames - 1;
        std::memcpy(out.data() + static_cast<size_t>(j) * bytesPerFrame,
                    in + static_cast<size_t>(source) * bytesPerFrame, bytesPerFrame);
    }
}

}  // namespace mediashared
