#pragma once
// The FFmpeg postproc functions the 64-bit programs reach, in the order their binder
// looks them up. BIND rows take their type from the declaration in the
// headers below; UNDECLARED rows name exports that these headers do not
// declare (later releases, or a header that builds only on Windows), so
// their field is an untyped address that is looked up all the same.
#include "media/binding/ffmpeg_headers.h"

extern "C" {
#include <libpostproc/postprocess.h>
}

#define WALL_POSTPROC_FUNCTIONS(BIND, UNDECLARED) \
    BIND(postproc_version) \
    BIND(postproc_configuration) \
    BIND(postproc_license) \
    BIND(pp_postprocess) \
    BIND(pp_get_mode_by_name_and_quality) \
    BIND(pp_free_mode) \
    BIND(pp_get_context) \
    BIND(pp_free_context)
