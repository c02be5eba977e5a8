#pragma once
// The binders of the eight FFmpeg libraries. Each opens its library by the
// soname of the headers it was built against (so the declared types match the
// code that is loaded), from the program's Bin/FMP folder first, then from the
// system, and binds its list. A program keeps one of each for its whole run:
// see bound_libraries.h for the set and the order they must be made in.
#include <filesystem>

#include "media/binding/avcodec_functions.h"
#include "media/binding/avdevice_functions.h"
#include "media/binding/avfilter_functions.h"
#include "media/binding/avformat_functions.h"
#include "media/binding/avutil_functions.h"
#include "media/binding/bound_set.h"
#include "media/binding/postproc_functions.h"
#include "media/binding/swresample_functions.h"
#include "media/binding/swscale_functions.h"

#define WALL_FFMPEG_BINDER(Class, stem, MAJOR, LIST)                                    \
    class Class : public binding::BoundSet<Class> {                                     \
    public:                                                                             \
        static constexpr binding::LibraryPlace kPlace{"Bin/FMP",                        \
                                                      "lib" stem ".so." AV_STRINGIFY(MAJOR)}; \
        explicit Class(const std::filesystem::path& programFolder,                      \
                       const binding::LibraryPlace& place = kPlace)                     \
            : BoundSet(programFolder, place) {                                          \
            bindAll();                                                                  \
        }                                                                               \
        WALL_BINDING_FIELDS(LIST)                                                       \
    };

WALL_FFMPEG_BINDER(TFFMpeg_AVCodec, "avcodec", LIBAVCODEC_VERSION_MAJOR, WALL_AVCODEC_FUNCTIONS)
WALL_FFMPEG_BINDER(TFFMpeg_AVDevice, "avdevice", LIBAVDEVICE_VERSION_MAJOR, WALL_AVDEVICE_FUNCTIONS)
WALL_FFMPEG_BINDER(TFFMpeg_AVFilter, "avfilter", LIBAVFILTER_VERSION_MAJOR, WALL_AVFILTER_FUNCTIONS)
WALL_FFMPEG_BINDER(TFFMpeg_AVFormat, "avformat", LIBAVFORMAT_VERSION_MAJOR, WALL_AVFORMAT_FUNCTIONS)
WALL_FFMPEG_BINDER(TFFMpeg_AVUtil, "avutil", LIBAVUTIL_VERSION_MAJOR, WALL_AVUTIL_FUNCTIONS)
WALL_FFMPEG_BINDER(TFFMpeg_PostProc, "postproc", LIBPOSTPROC_VERSION_MAJOR, WALL_POSTPROC_FUNCTIONS)
WALL_FFMPEG_BINDER(TFFMpeg_SwreSample, "swresample", LIBSWRESAMPLE_VERSION_MAJOR,
                   WALL_SWRESAMPLE_FUNCTIONS)
WALL_FFMPEG_BINDER(TFFMpeg_SWScale, "swscale", LIBSWSCALE_VERSION_MAJOR, WALL_SWSCALE_FUNCTIONS)

#undef WALL_FFMPEG_BINDER
