// The floor of a glass-to-glass latency: what encoding and decoding one changed
// frame cost alone, for the benches that measure a share end to end.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "sharing/receiver/ffmpeg_decoder.h"
#include "sharing/sender/bench/bench_support.h"
#include "sharing/sender/desktop_encoder.h"

namespace sharing::bench {

// A desktop of one colour with a block of another.
inline capture::RDesktopBitmap desktopWith(int width, int height, int left, int top, int blockWidth, int blockHeight,
                                           uint32_t block, uint32_t background) {
    capture::RDesktopBitmap b;
    b.resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inBlock = x >= left && x < left + blockWidth && y >= top && y < top + blockHeight;
            b.row(y)[x] = 0xFF000000u | (inBlock ? block : background);
        }
    return b;
}

// Encode and decode of one changed frame at the level, alone: medians over
// frames that alternate between a and b.
struct Floor {
    double encode = 0, decode = 0;
};
inline Floor measureFloor(bool hevc, int8_t level, const capture::RDesktopBitmap& a, const capture::RDesktopBitmap& b) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    sender::TDesktopEncoder encoder(a.Width, a.Height, hevc);
    std::vector<double> encodes, decodes;
    receiver::TFFMPEG_Decoder decoder;
    decoder.Open_Video(hevc ? receiver::kCodecIdHevc : receiver::kCodecIdH264, false);
    Clock::time_point started;
    encoder.OnPrevEncode = [&](bool& can, int8_t& l, bool& key) {
        can = true, l = level, key = false;
        started = Clock::now();
    };
    encoder.OnFrameEncoded = [&](sender::TAVEncoder&, const uint8_t* data, int32_t size, int32_t, uint8_t, int8_t) {
        encodes.push_back(ms(Clock::now() - started));
        const uint8_t *y, *u, *v;
        int32_t ys, us, vs, format, width, height;
        const auto t = Clock::now();
        for (int32_t used = 0; used < size;) {
            const int32_t n = decoder.DecodeVideo(data + used, size - used, y, ys, u, us, v, vs, format, width, height);
            if (n <= 0) break;
            used += n;
        }
        decodes.push_back(ms(Clock::now() - t));
    };
    for (int i = 0; i < 60; ++i) encoder.DoFrameCaptured(i % 2 ? a : b, true);
    return {spread(encodes).p50, spread(decodes).p50};
}

}  // namespace sharing::bench
