#include "media/binding/sdl2_binder.h"

#include <cstdlib>

#include "platform/log.h"

TSDL2_LIBAPI::TSDL2_LIBAPI(const std::filesystem::path& programFolder,
                           const binding::LibraryPlace& place)
    : BoundSet(programFolder, place) {
    bindAll();
    if (!SDL_Init_fm)
        return;
    const int result = SDL_Init_fm(SDL_INIT_AUDIO);
    AudioEnable_b8m = result >= 0;
    if (!AudioEnable_b8m) {
        static const platform::Log log{"binding"};
        log.warn("SDL audio did not start (SDL_Init %d, SDL_AUDIODRIVER %s); audio streams "
                 "are not read", result, std::getenv("SDL_AUDIODRIVER") ?: "unset");
    }
}

TSDL2_LIBAPI::~TSDL2_LIBAPI() {
    if (AudioEnable_b8m && SDL_Quit_fm)
        SDL_Quit_fm();
}
