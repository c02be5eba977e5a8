#pragma once
// The FFmpeg avdevice functions the 64-bit programs reach, in the order their binder
// looks them up. BIND rows take their type from the declaration in the
// headers below; UNDECLARED rows name exports that these headers do not
// declare (later releases, or a header that builds only on Windows), so
// their field is an untyped address that is looked up all the same.
#include "media/binding/ffmpeg_headers.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

#define WALL_AVDEVICE_FUNCTIONS(BIND, UNDECLARED) \
    BIND(avdevice_version) \
    BIND(avdevice_configuration) \
    BIND(avdevice_license) \
    BIND(avdevice_register_all) \
    BIND(av_input_audio_device_next) \
    BIND(av_input_video_device_next) \
    BIND(av_output_audio_device_next) \
    BIND(av_output_video_device_next) \
    BIND(avdevice_app_to_dev_control_message) \
    BIND(avdevice_dev_to_app_control_message) \
    BIND(avdevice_list_devices) \
    BIND(avdevice_free_list_devices) \
    BIND(avdevice_list_input_sources) \
    BIND(avdevice_list_output_sinks)
