#pragma once
/* The camera SDK's video output, part zoom and decoder-factory loader
 * (libcamvideo.so). Objects cross the boundary as structs whose first member
 * points at their table of operations; a window is an X window id on the
 * display that DISPLAY names. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef CAMSDK_EXPORT
#define CAMSDK_EXPORT __attribute__((visibility("default")))
#endif

/* Four ASCII characters in memory order: 'Y' | 'U' << 8 | 'V' << 16 | '4' << 24. */
#define CAM_FOURCC(a, b, c, d) \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | ((uint32_t)(uint8_t)(d) << 24))

typedef uintptr_t CamWindow; /* an X window id; 0 = none */

typedef struct CamRect {
    int32_t left, top, right, bottom;
} CamRect;

typedef struct CamPoint {
    int32_t x, y;
} CamPoint;

typedef struct VideoOut VideoOut;
typedef struct VideoOutOps {
    void (*Destroy)(VideoOut* self); /* for the registry only: use DestroyVideoOut */
    void (*SetWnd)(VideoOut* self, CamWindow window);
    CamWindow (*GetWnd)(VideoOut* self);
    void (*SetRect)(VideoOut* self, const CamRect* rect);
    const CamRect* (*GetRect)(VideoOut* self);
} VideoOutOps;
struct VideoOut {
    const VideoOutOps* ops;
};

/* The picture that Draw receives. */
typedef struct VideoFrameInfo {
    const uint8_t* data;
    int32_t reserved[2];
    uint32_t fourcc;
    int32_t width;
    int32_t height;
} VideoFrameInfo;

typedef struct PartZoom PartZoom;
typedef struct PartZoomOps {
    void (*Destroy)(PartZoom* self); /* for the registry only: use DestroyPartZoom */
    void (*Draw)(PartZoom* self, const VideoFrameInfo* frame);
    int32_t (*SetWnd)(PartZoom* self, CamWindow window);
    int32_t (*SetZoomPoint)(PartZoom* self, const CamPoint* point); /* -1 without a window */
    void (*Close)(PartZoom* self);
} PartZoomOps;
struct PartZoom {
    const PartZoomOps* ops;
};

CAMSDK_EXPORT void CreateVideoOut(VideoOut** out);
CAMSDK_EXPORT void DestroyVideoOut(VideoOut** out);
CAMSDK_EXPORT void CreatePartZoom(PartZoom** zoom);
CAMSDK_EXPORT void DestroyPartZoom(PartZoom** zoom);

#ifdef __cplusplus
}
#endif
