#pragma once
// The FFmpeg avfilter functions the 64-bit programs reach, in the order their binder
// looks them up. BIND rows take their type from the declaration in the
// headers below; UNDECLARED rows name exports that these headers do not
// declare (later releases, or a header that builds only on Windows), so
// their field is an untyped address that is looked up all the same.
#include "media/binding/ffmpeg_headers.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#define WALL_AVFILTER_FUNCTIONS(BIND, UNDECLARED) \
    BIND(avfilter_version) \
    BIND(avfilter_configuration) \
    BIND(avfilter_license) \
    BIND(avfilter_pad_get_name) \
    BIND(avfilter_pad_get_type) \
    BIND(avfilter_filter_pad_count) \
    BIND(avfilter_link) \
    BIND(avfilter_link_free) \
    BIND(avfilter_config_links) \
    BIND(avfilter_process_command) \
    BIND(av_filter_iterate) \
    BIND(avfilter_get_by_name) \
    BIND(avfilter_init_str) \
    BIND(avfilter_init_dict) \
    BIND(avfilter_free) \
    BIND(avfilter_insert_filter) \
    BIND(avfilter_get_class) \
    BIND(avfilter_graph_alloc) \
    BIND(avfilter_graph_alloc_filter) \
    BIND(avfilter_graph_get_filter) \
    BIND(avfilter_graph_create_filter) \
    BIND(avfilter_graph_set_auto_convert) \
    BIND(avfilter_graph_config) \
    BIND(avfilter_graph_free) \
    BIND(avfilter_inout_alloc) \
    BIND(avfilter_inout_free) \
    BIND(avfilter_graph_parse) \
    BIND(avfilter_graph_parse_ptr) \
    BIND(avfilter_graph_parse2) \
    UNDECLARED(avfilter_graph_segment_parse) \
    UNDECLARED(avfilter_graph_segment_create_filters) \
    UNDECLARED(avfilter_graph_segment_apply_opts) \
    UNDECLARED(avfilter_graph_segment_init) \
    UNDECLARED(avfilter_graph_segment_link) \
    UNDECLARED(avfilter_graph_segment_apply) \
    UNDECLARED(avfilter_graph_segment_free) \
    BIND(avfilter_graph_send_command) \
    BIND(avfilter_graph_queue_command) \
    BIND(avfilter_graph_dump) \
    BIND(avfilter_graph_request_oldest) \
    BIND(av_buffersink_get_frame_flags) \
    BIND(av_buffersink_set_frame_size) \
    BIND(av_buffersink_get_type) \
    BIND(av_buffersink_get_time_base) \
    BIND(av_buffersink_get_format) \
    BIND(av_buffersink_get_frame_rate) \
    BIND(av_buffersink_get_w) \
    BIND(av_buffersink_get_h) \
    BIND(av_buffersink_get_sample_aspect_ratio) \
    BIND(av_buffersink_get_channels) \
    BIND(av_buffersink_get_channel_layout) \
    BIND(av_buffersink_get_ch_layout) \
    BIND(av_buffersink_get_sample_rate) \
    BIND(av_buffersink_get_hw_frames_ctx) \
    BIND(av_buffersink_get_frame) \
    BIND(av_buffersink_get_samples) \
    BIND(av_buffersrc_get_nb_failed_requests) \
    BIND(av_buffersrc_parameters_alloc) \
    BIND(av_buffersrc_parameters_set) \
    BIND(av_buffersrc_write_frame) \
    BIND(av_buffersrc_add_frame) \
    BIND(av_buffersrc_add_frame_flags) \
    BIND(av_buffersrc_close)
