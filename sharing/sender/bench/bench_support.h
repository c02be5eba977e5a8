// What the sharing benches measure alike: the spread of a run's times, the
// CPU that ffmpeg reports for the same work, and the desktop they share.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace sharing::bench {

inline double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Glass to glass: the sender's block is painted each colour in turn, and the
// far side polled until it shows it (3 s at most), with 40 to 100 ms between
// changes; the latency of each change after five to warm up, in ms.
inline void changeLatencies(int changes, const uint32_t (&colours)[2], const std::function<void(uint32_t)>& paint,
                            const std::function<bool(uint32_t)>& shows, std::vector<double>& latencies) {
    using Clock = std::chrono::steady_clock;
    std::mt19937 random(7);
    for (int i = 0; i < changes + 5; ++i) {
        const uint32_t colour = colours[i % 2];
        paint(colour);
        const auto changed = Clock::now();
        bool seen = false;
        while (!seen && Clock::now() - changed < std::chrono::seconds(3)) seen = shows(colour);
        if (seen && i >= 5) latencies.push_back(ms(Clock::now() - changed));
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + random() % 60));
    }
}

// A polled pixel shows the wanted colour after coding (each channel within 48).
inline bool near(uint32_t p, uint32_t want) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((p >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 48) return false;
    return true;
}

struct Spread {
    double p50 = 0, p95 = 0;
};

inline Spread spread(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)]};
}

// The user and system CPU of an ffmpeg command run with -benchmark, in ms
// per frame; 0 when it printed no benchmark line.
inline double ffmpegCpuMsPerFrame(const std::string& command, int frames) {
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        ::pclose(pipe);
    }
    const auto at = text.find("bench: utime=");
    if (at == std::string::npos || frames <= 0) {
        std::fprintf(stderr, "ffmpeg gave no benchmark line:\n%s\n", text.c_str());
        return 0;
    }
    double utime = 0, stime = 0;
    std::sscanf(text.c_str() + at, "bench: utime=%lfs stime=%lfs", &utime, &stime);
    return (utime + stime) * 1000.0 / frames;
}

// A desktop that changes everywhere a little and in one place a lot: text-like
// stripes that scroll and a block that moves, as a presentation with a video.
inline uint32_t presentationPixel(int frame, int x, int y, int width) {
    const bool block = (x - frame * 24) % width > 0 && (x - frame * 24) % width < 320 && y > 400 && y < 720;
    if (block) return 0x00E0A020u ^ uint32_t(((x + frame * 7) * (y + frame)) & 0x3F);
    const bool ink = ((y + frame * 2) / 3) % 9 < 2 && ((x / 7) * 31 + (y + frame * 2) / 27) % 5 != 0;
    return ink ? 0x00202020u : 0x00F4F4F0u;
}

}  // namespace sharing::bench
