#pragma once
// Encoded test streams made by the sharing sender's own encoder: pictures of
// four colour blocks (red, green, blue, white quadrants), so a receiver's
// pictures can be told by their colours.
#include <cstdint>
#include <vector>

#include "sharing/sender/av_encoder.h"

namespace receivertest {

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kQuadrants[4] = {{0xE0, 0x20, 0x20}, {0x20, 0xE0, 0x20}, {0x20, 0x20, 0xE0}, {0xF0, 0xF0, 0xF0}};

// Quadrant colour of (x, y): top left, top right, bottom left, bottom right.
inline Rgb quadrantAt(int x, int y, int w, int h) { return kQuadrants[(y >= h / 2) * 2 + (x >= w / 2)]; }

inline std::vector<uint8_t> blocksPicture(int w, int h) {
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = quadrantAt(x, y, w, h);
            uint8_t* p = &bgra[(size_t(y) * w + x) * 4];
            p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 0xFF;
        }
    return bgra;
}

struct EncodedStream {
    std::vector<std::vector<uint8_t>> packets;
    std::vector<bool> key;
};

// `count` packets of the blocks picture; codec 27 or 173.
inline EncodedStream encodeBlocks(int32_t codec, int w, int h, int count, int fps = 30) {
    EncodedStream out;
    sender::TAVEncoder e;
    e.setVideo_Width_n32p(w);
    e.setVideo_Height_n32p(h);
    e.setVideo_FPS_n32p(fps);
    e.setVideo_IFrameInterval_n32p(30);
    e.setVideo_EncodeFormat_e32p(codec);
    e.setVideo_BitrateCeiling_n64p(4 << 20);
    if (!e.Open_Video()) return out;
    const auto picture = blocksPicture(w, h);
    for (int i = 0; i < count; ++i) {
        const uint8_t* data = nullptr;
        int32_t length = 0, type = -1;
        if (e.Encode_Video(picture.data(), int32_t(picture.size()), nullptr, 0, nullptr, 0, false, data, length,
                           type) == 0 &&
            data && length > 0) {
            out.packets.emplace_back(data, data + length);
            out.key.push_back(type == 1);
        }
    }
    return out;
}

}  // namespace receivertest
