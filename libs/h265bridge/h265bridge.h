#pragma once
// The H.265 decoder library's C surface: open a decoder, give it stream data
// in pieces of any cut, get each finished picture as three planes, close it.
// A decoder handle is an opaque pointer-sized value, never an address: a
// closed or made-up handle decodes nothing. Pointers are native width.
//
// The four FIHW265D_* calls stand where an outside H.265 kit's own calls were
// passed through; no such kit is used here, so they only report its absence.
#include <stdint.h>

#if defined(H265BRIDGE_BUILD)
#define H265BRIDGE_EXPORT extern "C" __attribute__((visibility("default")))
#elif defined(__cplusplus)
#define H265BRIDGE_EXPORT extern "C"
#else
#define H265BRIDGE_EXPORT
#endif

typedef void* H265DecoderHandle;  // NULL: no decoder

// Filled by Decode_Frame_H265 when a picture came out. The planes stay owned
// by the decoder until the next decode call on the handle or its close.
typedef struct H265Picture {
    int32_t width;
    int32_t height;
    int32_t lumaLineSize;
    int32_t chromaLineSize;
    int32_t chromaLineSize2;  // the same as chromaLineSize
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    int32_t ready;  // 1: a picture was written
} H265Picture;

// What the pass-through calls give: no outside kit is there to call.
#define H265BRIDGE_NO_KIT (-1)

// A new decoder, or NULL.
H265BRIDGE_EXPORT H265DecoderHandle Open_Decoder_H265(void);
// 1 when a picture came out (picture filled, ready 1). 0 while the decoder
// needs more data (picture untouched) and for an unknown handle; 0 with ready
// set to 0 when the data could not be decoded.
H265BRIDGE_EXPORT uint8_t Decode_Frame_H265(H265DecoderHandle decoder, const uint8_t* data, int32_t length,
                                            H265Picture* picture);
// Ends the decoder *decoder names, if any, and sets *decoder to NULL.
H265BRIDGE_EXPORT void Close_Decoder_H265(H265DecoderHandle* decoder);

H265BRIDGE_EXPORT int32_t FIHW265D_Create(void** decoder, const void* createParams, void* createInfo);
H265BRIDGE_EXPORT int32_t FIHW265D_DecodeFrame(void* decoder, const void* inArgs, void* outArgs);
H265BRIDGE_EXPORT int32_t FIHW265D_DecodeAU(void* decoder, const void* inArgs, void* outArgs);
H265BRIDGE_EXPORT int32_t FIHW265D_Delete(void* decoder);
