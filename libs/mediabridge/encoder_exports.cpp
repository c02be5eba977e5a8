// The Encoder_* exports: each finds its object in the table and does nothing
// (giving the failure result) for 0, a closed or a made-up handle.
#include "libs/mediabridge/encoder.h"
#include "common/base/handle_table.h"
#include "libs/mediabridge/mediabridge.h"

namespace mediabridge {
namespace {

common::HandleTable<Encoder>& encoders() {
    static common::HandleTable<Encoder> table;
    return table;
}

template <class Change>
void change(int64_t handle, Change&& apply) {
    if (auto e = encoders().find(handle)) apply(e->settings);
}

}  // namespace
}  // namespace mediabridge

using mediabridge::encoders;

MEDIABRIDGE_EXPORT int64_t Encoder_Create(void) { return encoders().add(std::make_shared<mediabridge::Encoder>()); }

MEDIABRIDGE_EXPORT void Encoder_Close(int64_t handle) { encoders().remove(handle); }

MEDIABRIDGE_EXPORT void Encoder_SetOutSize(int32_t width, int32_t height, int64_t handle) {
    mediabridge::change(handle, [&](auto& s) {
        s.outWidth = width;
        s.outHeight = height;
    });
}

MEDIABRIDGE_EXPORT void Encoder_SetIFrameInterval(int32_t interval, int64_t handle) {
    mediabridge::change(handle, [&](auto& s) { s.keyFrameInterval = interval; });
}

MEDIABRIDGE_EXPORT void Encoder_SetEncodeFormat(int32_t format, int64_t handle) {
    mediabridge::change(handle, [&](auto& s) { s.format = format; });
}

MEDIABRIDGE_EXPORT void Encoder_SetFps(int32_t fps, int64_t handle) {
    mediabridge::change(handle, [&](auto& s) { s.fps = fps; });
}

MEDIABRIDGE_EXPORT void Encoder_SetCodeRateUp(int32_t kbits, int64_t handle) {
    mediabridge::change(handle, [&](auto& s) { s.codeRateUpKbits = kbits; });
}

MEDIABRIDGE_EXPORT void Encoder_SetQuality(int32_t quality, int64_t handle) {
    mediabridge::change(handle, [&](auto& s) { s.quality = quality; });
}

MEDIABRIDGE_EXPORT uint8_t Encoder_OpenVideo(int32_t width, int32_t height, int32_t pixelFormat, uint8_t zeroLatency,
                                             uint8_t useHardware, int64_t handle) {
    auto e = encoders().find(handle);
    return e && e->openVideo(width, height, static_cast<AVPixelFormat>(pixelFormat), zeroLatency != 0,
                             useHardware != 0);
}

MEDIABRIDGE_EXPORT uint8_t Encoder_OpenAudio(int32_t sampleRate, int32_t channels, int64_t handle) {
    auto e = encoders().find(handle);
    return e && e->openAudio(sampleRate, channels);
}

MEDIABRIDGE_EXPORT int32_t Encoder_EncodeVideo(const uint8_t* y, int32_t yLength, const uint8_t* u, int32_t uLength,
                                               const uint8_t* v, int32_t vLength, uint8_t** out, int32_t* outLength,
                                               int32_t* frameType, int32_t forceKeyFrame, int64_t handle) {
    auto e = encoders().find(handle);
    if (!e) return 0;
    mediabridge::EncodedOut packet;
    const int status = e->encodeVideo({{y, yLength}, {u, uLength}, {v, vLength}}, forceKeyFrame != 0, packet);
    if (out) *out = packet.data;
    if (outLength) *outLength = packet.length;
    if (frameType) *frameType = packet.frameType;
    return status;
}

MEDIABRIDGE_EXPORT int32_t Encoder_EncodeAudio(const uint8_t* in, int32_t inLength, uint8_t** out, int32_t* outLength,
                                               int64_t handle) {
    auto e = encoders().find(handle);
    if (!e) return 0;
    mediabridge::EncodedOut packet;
    e->encodeAudio(in, inLength, packet);
    if (out) *out = packet.data;
    if (outLength) *outLength = packet.length;
    return 0;
}
