#pragma once
// Frames made by the real encoder the control server uses, each behind its
// frame head, for the cases of the consoles' live pictures.
#include <cstdint>
#include <vector>

#include "common/media/encoded_frame_head.h"
#include "controlserver/start/sdk_interface.h"

namespace console {

struct REncoded {
    std::vector<uint8_t> wire;
    bool key;
};

// Frames of a picture red in its top half and blue in its bottom half, made
// by the real encoder the control server uses, each behind its frame head.
inline std::vector<REncoded> encodeFrames(controlserver::TSDKInterface_FFMPEG_API& media, int count, bool allKey = false) {
    const int w = 64, h = 64;
    const int64_t enc = media.Encoder_Create();
    if (enc == 0 || enc == -1) return {};
    media.Encoder_SetEncodeFormat(0, enc);
    media.Encoder_SetQuality(10, enc);
    media.Encoder_SetFps(25, enc);
    media.Encoder_SetIFrameInterval(50, enc);
    if (!media.Encoder_OpenVideo(w, h, 28 /* BGRA */, true, false, enc)) {
        media.Encoder_Close(enc);
        return {};
    }
    std::vector<uint8_t> bgra(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgra[static_cast<size_t>((y * w + x) * 4)];
            p[0] = y < h / 2 ? 0 : 255;
            p[1] = 0;
            p[2] = y < h / 2 ? 255 : 0;
            p[3] = 255;
        }
    }
    std::vector<REncoded> frames;
    for (int i = 0; i < count; ++i) {
        uint8_t* out = nullptr;
        int32_t length = 0, type = 0;
        if (media.Encoder_EncodeVideo(bgra.data(), static_cast<int32_t>(bgra.size()), nullptr, 0, nullptr, 0, &out,
                                      &length, &type, i == 0 || allKey ? 1 : 0, enc) != 0 ||
            !out || length <= 0)
            continue;
        csrv::REncodedFrameHead head;
        head.FrameType_u8 = type == 1 ? csrv::kFrameTypeKey : csrv::kFrameTypeOther;
        head.PicWidth_u16 = w;
        head.PicHeight_u16 = h;
        head.Size_n32 = static_cast<int32_t>(csrv::kFrameHeadSize) + length;
        REncoded f;
        head.writeTo(f.wire);
        f.wire.insert(f.wire.end(), out, out + length);
        f.key = type == 1;
        frames.push_back(std::move(f));
    }
    media.Encoder_Close(enc);
    return frames;
}

}  // namespace console
