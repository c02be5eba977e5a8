#pragma once
// The FFmpeg swresample functions the 64-bit programs reach, in the order their binder
// looks them up. BIND rows take their type from the declaration in the
// headers below; UNDECLARED rows name exports that these headers do not
// declare (later releases, or a header that builds only on Windows), so
// their field is an untyped address that is looked up all the same.
#include "media/binding/ffmpeg_headers.h"

extern "C" {
#include <libswresample/swresample.h>
}

#define WALL_SWRESAMPLE_FUNCTIONS(BIND, UNDECLARED) \
    BIND(swr_get_class) \
    BIND(swr_alloc) \
    BIND(swr_init) \
    BIND(swr_is_initialized) \
    BIND(swr_alloc_set_opts) \
    BIND(swr_alloc_set_opts2) \
    BIND(swr_free) \
    BIND(swr_close) \
    BIND(swr_convert) \
    BIND(swr_next_pts) \
    BIND(swr_set_compensation) \
    BIND(swr_set_channel_mapping) \
    BIND(swr_build_matrix) \
    BIND(swr_build_matrix2) \
    BIND(swr_set_matrix) \
    BIND(swr_drop_output) \
    BIND(swr_inject_silence) \
    BIND(swr_get_delay) \
    BIND(swr_get_out_samples) \
    BIND(swresample_version) \
    BIND(swresample_configuration) \
    BIND(swresample_license) \
    BIND(swr_convert_frame) \
    BIND(swr_config_frame)
