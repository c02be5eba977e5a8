/*
 * Wraps the media library's handle-based encoder calls into create, encode and close on a small
 * record. Encoding and closing both test usable() first, so an empty or already closed record
 * never reaches the library.
 */
#include "controlserver/preview/desktop_encoder_record.h"

#include "platform/log.h"

namespace controlserver {
namespace {

const platform::Log& encoderLog() {
    static const platform::Log instance{"preview"};
    return instance;
}

constexpr int32_t kFormatH264 = 0;
constexpr int32_t kQuality = 10;
constexpr int32_t kRateCeilingKbits = 131072;
constexpr int32_t kPixelFormatBgra = 28;  // FFmpeg's AV_PIX_FMT_BGRA

}  // namespace

std::optional<REncoderInfo> createEncoder(TSDKInterface_FFMPEG_API& media, uint8_t fps, PictureSize size) {
    // The record keeps both sides in 16 bits; a width of 65536 would be stored as 0 and no bitmap
    // would match it.
    if (size.width <= 0 || size.height <= 0 || size.width > 0xFFFF || size.height > 0xFFFF) return std::nullopt;
    const int64_t handle = media.Encoder_Create();
    if (handle == 0 || handle == -1) return std::nullopt;
    media.Encoder_SetEncodeFormat(kFormatH264, handle);
    media.Encoder_SetQuality(kQuality, handle);
    media.Encoder_SetCodeRateUp(kRateCeilingKbits, handle);
    media.Encoder_SetFps(fps, handle);
    // Counted in frames: 24 at 12 fps and 12 at 6 fps, so a key frame comes about every two
    // seconds at either rate.
    media.Encoder_SetIFrameInterval(2 * fps, handle);
    if (!media.Encoder_OpenVideo(size.width, size.height, kPixelFormatBgra, true, false, handle)) {
        encoderLog().warn("encoder for %dx%d at %u fps does not open", size.width, size.height, fps);
        // The handle exists although opening failed, and no record will carry it, so it is
        // released here.
        media.Encoder_Close(handle);
        return std::nullopt;
    }
    return REncoderInfo{handle, kEncoderCheck, static_cast<uint16_t>(size.width), static_cast<uint16_t>(size.height),
                        fps};
}

void closeEncoder(TSDKInterface_FFMPEG_API& media, REncoderInfo& encoder) {
    if (encoder.usable()) media.Encoder_Close(encoder.Handle_n64);
    // Clearing the record makes a second close do nothing. Other copies of it still hold the old
    // handle and must not be used any more.
    encoder = {};
}

std::optional<EncodedPicture> encodeBitmap(TSDKInterface_FFMPEG_API& media, const REncoderInfo& encoder,
                                           const RDesktopBitmap& bitmap, bool forceKey) {
    // The encoder was opened for one fixed size, so a bitmap of another size is turned away before
    // its bytes are passed on.
    if (!encoder.usable() || bitmap.Width != encoder.Width_u16 || bitmap.Height != encoder.Height_u16) return std::nullopt;
    uint8_t* out = nullptr;
    int32_t length = 0;
    int32_t frameType = 0;
    const int32_t status =
        media.Encoder_EncodeVideo(bitmap.Pixels.data(), static_cast<int32_t>(bitmap.byteSize()), nullptr, 0, nullptr,
                                  0, &out, &length, &frameType, forceKey ? 1 : 0, encoder.Handle_n64);
    if (status != 0 || !out || length <= 0) return std::nullopt;
    // The key mark comes from what the encoder reports, not from forceKey, so regular interval key
    // frames carry it too.
    return EncodedPicture{{out, static_cast<size_t>(length)}, frameType == 1};
}

}  // namespace controlserver
