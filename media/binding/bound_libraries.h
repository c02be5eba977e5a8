#pragma once
// The process-wide set of binders of a 64-bit program. They load in dependency
// order: a library's siblings are already loaded when it is, so its own
// dependencies resolve (by soname) to the same copies, from the program folder
// when that holds them, and never to a mix of the folder's and the system's.
#include <filesystem>

#include "media/binding/ffmpeg_binders.h"
#include "media/binding/sdl2_binder.h"

namespace binding {

struct BoundLibraries {
    explicit BoundLibraries(const std::filesystem::path& programFolder);

    // Declaration order is load order; keep each after what it links.
    TFFMpeg_AVUtil avUtil;
    TFFMpeg_SwreSample swreSample;
    TFFMpeg_SWScale swScale;
    TFFMpeg_PostProc postProc;
    TFFMpeg_AVCodec avCodec;
    TFFMpeg_AVFormat avFormat;
    TFFMpeg_AVFilter avFilter;
    TSDL2_LIBAPI sdl2;  // avdevice links SDL2 for its output device
    TFFMpeg_AVDevice avDevice;
};

// Loaded from the executable's folder at the first call, then shared by every
// thread; never unloaded, since threads may still call in while the process
// ends.
const BoundLibraries& boundLibraries();

}  // namespace binding
