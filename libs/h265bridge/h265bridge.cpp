#include "libs/h265bridge/h265bridge.h"

#include "libs/mediabridge/decoder.h"
#include "common/base/handle_table.h"

namespace {

common::HandleTable<mediabridge::Decoder>& decoders() {
    static common::HandleTable<mediabridge::Decoder> table;
    return table;
}

constexpr int kFormatHevc = 1;

int64_t idOf(H265DecoderHandle handle) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle)); }

H265DecoderHandle handleOf(int64_t id) { return reinterpret_cast<H265DecoderHandle>(static_cast<intptr_t>(id)); }

void fill(H265Picture& picture, const mediabridge::DecodedPicture& decoded) {
    picture.width = decoded.width;
    picture.height = decoded.height;
    picture.lumaLineSize = decoded.lineSizes[0];
    picture.chromaLineSize = decoded.lineSizes[1];
    picture.chromaLineSize2 = decoded.lineSizes[1];
    picture.y = decoded.planes[0];
    picture.u = decoded.planes[1];
    picture.v = decoded.planes[2];
    picture.ready = 1;
}

}  // namespace

H265BRIDGE_EXPORT H265DecoderHandle Open_Decoder_H265(void) {
    auto decoder = std::make_shared<mediabridge::Decoder>();
    if (!decoder->openVideo(false, kFormatHevc)) return nullptr;
    return handleOf(decoders().add(std::move(decoder)));
}

H265BRIDGE_EXPORT uint8_t Decode_Frame_H265(H265DecoderHandle handle, const uint8_t* data, int32_t length,
                                            H265Picture* picture) {
    auto decoder = decoders().find(idOf(handle));
    if (!decoder || !picture) return 0;
    mediabridge::DecodedPicture decoded;
    const int status = decoder->decodeVideo(data, length, decoded);
    if (decoded.width > 0) {
        fill(*picture, decoded);
        return 1;
    }
    // Try-again and 0 mean the access unit is not complete yet.
    if (status < 0 && status != AVERROR(EAGAIN)) picture->ready = 0;
    return 0;
}

H265BRIDGE_EXPORT void Close_Decoder_H265(H265DecoderHandle* handle) {
    if (!handle || !*handle) return;
    decoders().remove(idOf(*handle));
    *handle = nullptr;
}

H265BRIDGE_EXPORT int32_t FIHW265D_Create(void** decoder, const void*, void*) {
    if (decoder) *decoder = nullptr;
    return H265BRIDGE_NO_KIT;
}

H265BRIDGE_EXPORT int32_t FIHW265D_DecodeFrame(void*, const void*, void*) { return H265BRIDGE_NO_KIT; }

H265BRIDGE_EXPORT int32_t FIHW265D_DecodeAU(void*, const void*, void*) { return H265BRIDGE_NO_KIT; }

H265BRIDGE_EXPORT int32_t FIHW265D_Delete(void*) { return H265BRIDGE_NO_KIT; }
