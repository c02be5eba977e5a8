#pragma once
// The FFmpeg swscale functions the 64-bit programs reach, in the order their binder
// looks them up. BIND rows take their type from the declaration in the
// headers below; UNDECLARED rows name exports that these headers do not
// declare (later releases, or a header that builds only on Windows), so
// their field is an untyped address that is looked up all the same.
#include "media/binding/ffmpeg_headers.h"

extern "C" {
#include <libswscale/swscale.h>
}

#define WALL_SWSCALE_FUNCTIONS(BIND, UNDECLARED) \
    BIND(swscale_version) \
    BIND(swscale_configuration) \
    BIND(swscale_license) \
    BIND(sws_getCoefficients) \
    BIND(sws_isSupportedInput) \
    BIND(sws_isSupportedOutput) \
    BIND(sws_isSupportedEndiannessConversion) \
    BIND(sws_alloc_context) \
    BIND(sws_init_context) \
    BIND(sws_freeContext) \
    BIND(sws_getContext) \
    BIND(sws_scale) \
    BIND(sws_scale_frame) \
    BIND(sws_frame_start) \
    BIND(sws_frame_end) \
    BIND(sws_send_slice) \
    BIND(sws_receive_slice) \
    BIND(sws_receive_slice_alignment) \
    BIND(sws_setColorspaceDetails) \
    BIND(sws_getColorspaceDetails) \
    BIND(sws_allocVec) \
    BIND(sws_getGaussianVec) \
    BIND(sws_scaleVec) \
    BIND(sws_normalizeVec) \
    BIND(sws_freeVec) \
    BIND(sws_getDefaultFilter) \
    BIND(sws_freeFilter) \
    BIND(sws_getCachedContext) \
    BIND(sws_convertPalette8ToPacked32) \
    BIND(sws_convertPalette8ToPacked24) \
    BIND(sws_get_class)
