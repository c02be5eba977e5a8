#pragma once
// One H.264 encoder of the media library as the wall encoder keeps it, and
// the encode of one bitmap through it.
#include <cstdint>
#include <optional>
#include <span>

#include "controlserver/preview/desktop_capturer_bitmap.h"
#include "controlserver/preview/desktop_encoder_sizes.h"
#include "controlserver/start/sdk_interface.h"

namespace controlserver {

constexpr uint32_t kEncoderCheck = 0x4B575853;
constexpr uint8_t kPreviewFps = 12;  // main and sub pictures
constexpr uint8_t kRangeFps = 6;

struct REncoderInfo {
    int64_t Handle_n64 = 0;
    uint32_t Check_u32 = 0;  // kEncoderCheck on a record that may be used
    uint16_t Width_u16 = 0;
    uint16_t Height_u16 = 0;
    uint8_t Fps_u8 = 0;

    bool usable() const { return Check_u32 == kEncoderCheck && Handle_n64 != 0 && Handle_n64 != -1; }
};

// Creates and opens an encoder for BGRA pictures of the size: H.264,
// quality 10, at most 131072 kbit/s, fps, a key frame every 2 x fps, zero
// latency, no hardware. nullopt (and nothing left open) on failure.
std::optional<REncoderInfo> createEncoder(TSDKInterface_FFMPEG_API& media, uint8_t fps, PictureSize size);
void closeEncoder(TSDKInterface_FFMPEG_API& media, REncoderInfo& encoder);

struct EncodedPicture {
    std::span<const uint8_t> data;  // owned by the encoder until its next call
    bool key = false;
};
// The bitmap must have the encoder's size. nullopt when nothing came out.
std::optional<EncodedPicture> encodeBitmap(TSDKInterface_FFMPEG_API& media, const REncoderInfo& encoder,
                                           const RDesktopBitmap& bitmap, bool forceKey);

}  // namespace controlserver
