#pragma once
// Pictures, streams and comparisons shared by the media libraries' tests.
#include "platform/process.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace mediatest {

// A planar YUV 4:2:0 picture with tight lines (line size = width).
struct Yuv {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> planes[3];
};

// Smooth gradients with a square whose place moves with the frame number, so
// each picture of a sequence differs from its neighbours.
inline std::vector<uint8_t> bgraPicture(int width, int height, int frame) {
    std::vector<uint8_t> bgra(size_t(width) * height * 4);
    const int squareX = (frame * 13) % (width - 40), squareY = (frame * 7) % (height - 40);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
            const bool inSquare = x >= squareX && x < squareX + 40 && y >= squareY && y < squareY + 40;
            p[0] = inSquare ? 230 : uint8_t(x * 255 / width);
            p[1] = inSquare ? 40 : uint8_t(y * 255 / height);
            p[2] = uint8_t(((x + y) * 255) / (width + height));
            p[3] = 255;
        }
    }
    return bgra;
}

struct Bgr {
    uint8_t b, g, r;
};

// Two flat colours side by side, the right one from column edge on. Flat
// planes hide a copy at the wrong line length; an edge that must stay in its
// column on every line shows it.
inline std::vector<uint8_t> bgraEdgePicture(int width, int height, int edge, Bgr left, Bgr right) {
    std::vector<uint8_t> bgra(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Bgr c = x < edge ? left : right;
            uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
            p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 255;
        }
    }
    return bgra;
}

struct YuvLevels {
    uint8_t y, u, v;
};

// The same in planar 4:2:0 with tight lines; edge is even, so that the chroma
// edge falls on column edge / 2.
inline Yuv yuvEdgePicture(int width, int height, int edge, YuvLevels left, YuvLevels right) {
    Yuv out{width, height, {}};
    const uint8_t l[3] = {left.y, left.u, left.v}, r[3] = {right.y, right.u, right.v};
    for (int i = 0; i < 3; ++i) {
        const int w = i ? (width + 1) / 2 : width, h = i ? (height + 1) / 2 : height, e = i ? edge / 2 : edge;
        out.planes[i].resize(size_t(w) * h);
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) out.planes[i][size_t(row) * w + x] = x < e ? l[i] : r[i];
    }
    return out;
}

inline int planeWidth(const Yuv& p, int plane) { return plane ? (p.width + 1) / 2 : p.width; }
inline int planeHeight(const Yuv& p, int plane) { return plane ? (p.height + 1) / 2 : p.height; }

// Per line of a plane: the first column nearer the line's right end than its
// left end (the line's width when none is), where a two-colour picture has
// its edge.
inline std::vector<int> edgeColumns(const Yuv& p, int plane) {
    const int w = planeWidth(p, plane), h = planeHeight(p, plane);
    std::vector<int> edges(size_t(h), w);
    for (int row = 0; row < h; ++row) {
        const uint8_t* line = p.planes[plane].data() + size_t(row) * w;
        const int left = line[0], right = line[w - 1];
        for (int x = 0; x < w; ++x) {
            if (std::abs(line[x] - right) < std::abs(line[x] - left)) {
                edges[size_t(row)] = x;
                break;
            }
        }
    }
    return edges;
}

// Planes of any decoded 8-bit 4:2:0 picture, copied out of their line sizes.
inline Yuv copyYuv(uint8_t* const planes[3], const int32_t lines[3], int width, int height) {
    Yuv out{width, height, {}};
    for (int i = 0; i < 3; ++i) {
        const int w = i ? (width + 1) / 2 : width, h = i ? (height + 1) / 2 : height;
        out.planes[i].resize(size_t(w) * h);
        for (int row = 0; row < h; ++row)
            std::copy_n(planes[i] + size_t(row) * lines[i], w, out.planes[i].begin() + size_t(row) * w);
    }
    return out;
}

// The reference side of a comparison: the same conversion the encoder makes.
inline Yuv bgraToYuv(const std::vector<uint8_t>& bgra, int width, int height) {
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                     nullptr, nullptr, nullptr);
    Yuv out{width, height, {}};
    uint8_t* dst[4] = {};
    int dstLines[4] = {width, (width + 1) / 2, (width + 1) / 2, 0};
    for (int i = 0; i < 3; ++i) {
        out.planes[i].resize(size_t(dstLines[i]) * (i ? (height + 1) / 2 : height));
        dst[i] = out.planes[i].data();
    }
    const uint8_t* src[4] = {bgra.data(), nullptr, nullptr, nullptr};
    const int srcLines[4] = {width * 4, 0, 0, 0};
    sws_scale(sws, src, srcLines, 0, height, dst, dstLines);
    sws_freeContext(sws);
    return out;
}

// Mean absolute difference over all three planes, in 8-bit levels.
inline double meanAbsDiff(const Yuv& a, const Yuv& b) {
    if (a.width != b.width || a.height != b.height) return 255;
    double sum = 0;
    size_t count = 0;
    for (int i = 0; i < 3; ++i) {
        for (size_t k = 0; k < a.planes[i].size(); ++k) sum += std::abs(int(a.planes[i][k]) - int(b.planes[i][k]));
        count += a.planes[i].size();
    }
    return count ? sum / double(count) : 255;
}

// Splits data into pieces of 1..maxPiece bytes, the same for the same seed.
inline std::vector<std::vector<uint8_t>> randomCuts(const std::vector<uint8_t>& data, uint32_t seed, size_t maxPiece) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> piece(1, maxPiece);
    std::vector<std::vector<uint8_t>> out;
    for (size_t at = 0; at < data.size();) {
        const size_t n = std::min(piece(random), data.size() - at);
        out.emplace_back(data.begin() + at, data.begin() + at + n);
        at += n;
    }
    return out;
}

// NAL unit types of an Annex B stream, in order (H.264 or HEVC header layout).
inline std::vector<int> nalTypes(const uint8_t* data, size_t size, bool hevc) {
    std::vector<int> types;
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            types.push_back(hevc ? (data[i + 3] >> 1) & 0x3F : data[i + 3] & 0x1F);
            i += 2;
        }
    }
    return types;
}

// An access unit delimiter: it ends the access unit before it, as the next
// picture of a live stream would.
inline std::vector<uint8_t> accessUnitDelimiter(bool hevc) {
    if (hevc) return {0, 0, 0, 1, 0x46, 0x01, 0x50};
    return {0, 0, 0, 1, 0x09, 0xF0};
}

inline std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the ffmpeg command (quiet, overwriting) and waits for it: its exit code, -1 when it did not end.
inline int runFfmpeg(std::vector<std::string> arguments, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    arguments.insert(arguments.begin(), {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"});
    const auto started = platform::spawnProcess("ffmpeg", arguments);
    if (!started) return -1;
    const auto code = platform::waitForChildExit(started.pid, timeout);
    if (!code) {
        platform::endProcess(started.pid, std::chrono::seconds(2));
        return -1;
    }
    return *code;
}

}  // namespace mediatest
