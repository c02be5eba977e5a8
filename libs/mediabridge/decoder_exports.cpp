// The Decoder_* exports: each finds its object in the table and does nothing
// (giving the failure result, outputs untouched) for 0, a closed or a made-up
// handle.
#include "libs/mediabridge/decoder.h"
#include "common/base/handle_table.h"
#include "libs/mediabridge/mediabridge.h"

namespace mediabridge {
namespace {

common::HandleTable<Decoder>& decoders() {
    static common::HandleTable<Decoder> table;
    return table;
}

template <class T>
void put(T* to, T value) {
    if (to) *to = value;
}

}  // namespace
}  // namespace mediabridge

using mediabridge::decoders;
using mediabridge::put;

MEDIABRIDGE_EXPORT int64_t Decoder_Create(void) { return decoders().add(std::make_shared<mediabridge::Decoder>()); }

MEDIABRIDGE_EXPORT void Decoder_Close(int64_t handle) { decoders().remove(handle); }

MEDIABRIDGE_EXPORT uint8_t Decoder_OpenVideo(uint8_t useHardware, int32_t format, int64_t handle) {
    auto d = decoders().find(handle);
    return d && d->openVideo(useHardware != 0, format);
}

MEDIABRIDGE_EXPORT uint8_t Decoder_OpenAudio(int64_t handle) {
    auto d = decoders().find(handle);
    return d && d->openAudio();
}

MEDIABRIDGE_EXPORT int32_t Decoder_DecodeVideo(const uint8_t* in, int32_t inLength, uint8_t** y, int32_t* yLine,
                                               uint8_t** u, int32_t* uLine, uint8_t** v, int32_t* vLine,
                                               int32_t* pixelFormat, int32_t* width, int32_t* height,
                                               int64_t handle) {
    auto d = decoders().find(handle);
    if (!d) return 0;
    mediabridge::DecodedPicture picture;
    const int status = d->decodeVideo(in, inLength, picture);
    put(y, picture.planes[0]);
    put(u, picture.planes[1]);
    put(v, picture.planes[2]);
    put(yLine, picture.lineSizes[0]);
    put(uLine, picture.lineSizes[1]);
    put(vLine, picture.lineSizes[2]);
    put(pixelFormat, picture.pixelFormat);
    put(width, picture.width);
    put(height, picture.height);
    return status;
}

MEDIABRIDGE_EXPORT int32_t Decoder_DecodeAudio(const uint8_t* in, int32_t inLength, uint8_t** out, int32_t* outLength,
                                               int64_t handle) {
    auto d = decoders().find(handle);
    if (!d) return 0;
    mediabridge::DecodedAudio audio;
    const int status = d->decodeAudio(in, inLength, audio);
    put(out, audio.data);
    put(outLength, audio.length);
    return status;
}
