#pragma once
/* Decoder plug-ins of the camera SDK: what a plug-in library exports, its
 * factory and its decoders, and the exports of the loader in libcamvideo.so.
 * Slots a plug-in need not answer are null. */
#include <stdint.h>

#include "libs/camera/include/camvideo.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DecodeVideo DecodeVideo;
typedef struct VideoFactory VideoFactory;

typedef struct VideoFactoryOps {
    DecodeVideo* (*CreateDecodeVideo)(VideoFactory* self, int32_t port);     /* 1; the client passes -1 */
    void (*DestroyDecodeVideo)(VideoFactory* self, DecodeVideo** decoder);   /* 2; clears the pointer */
    void* reserved3;
    void* reserved4;
    int32_t (*InitHardware)(VideoFactory* self); /* 5; non-zero when the hardware is ready */
} VideoFactoryOps;
struct VideoFactory {
    const VideoFactoryOps* ops;
};

typedef struct DecodeVideoOps {
    VideoFactory* (*GetFactory)(DecodeVideo* self);                   /* 1 */
    int32_t (*SetVideoOut)(DecodeVideo* self, VideoOut* out);         /* 2 */
    void* reserved3;
    void* reserved4;
    void* reserved5;
    /* 6: mode "REAL" for live play; header: the stream's "HEAD" unit */
    int32_t (*OpenStream)(DecodeVideo* self, const char* mode, const uint8_t* header, uint32_t size);
    /* 7: one stream unit; packHead and reserved are not read */
    int32_t (*InputData)(DecodeVideo* self, const uint8_t* data, uint32_t size, const void* packHead, int32_t reserved);
    void* reserved8;
    void* reserved9;
    void* reserved10;
    int32_t (*SetVolume)(DecodeVideo* self, int32_t volume); /* 11: 0 or 100; 0 = done */
    void* reserved12;
    int32_t (*CaptureImage)(DecodeVideo* self, const char* path); /* 13: the last picture as BMP; 0 = done */
} DecodeVideoOps;
struct DecodeVideo {
    const DecodeVideoOps* ops;
};

/* What a plug-in library exports. */
typedef void (*CreateVideoFactoryFn)(VideoFactory** out);
typedef void (*DestroyVideoFactoryFn)(VideoFactory** factory);

/* The loader. A card code is four characters in memory order (CAM_FOURCC). */
CAMSDK_EXPORT VideoFactory* GetDecodeVideoFactory(const uint32_t* card, int32_t soft);
CAMSDK_EXPORT int32_t ScanHardDecodeFactory(uint32_t* card);
/* Bit 0 or 1 of flags: unloads the hardware list. */
CAMSDK_EXPORT void DestroyFactory(const uint32_t* card, int32_t flags);

#ifdef __cplusplus
}
#endif
