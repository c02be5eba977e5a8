#pragma once
// The SDL 2 binder: initialisation, standard-library, audio and read/write
// stream functions, from the program's Bin/SDL2 folder first, then the
// system's. It starts SDL's audio once at load; players read audio streams
// only when that worked.
#include <filesystem>

#include "media/binding/bound_set.h"
#include "media/binding/sdl2_functions.h"

class TSDL2_LIBAPI : public binding::BoundSet<TSDL2_LIBAPI> {
public:
    static constexpr binding::LibraryPlace kPlace{"Bin/SDL2", "libSDL2-2.0.so.0"};

    explicit TSDL2_LIBAPI(const std::filesystem::path& programFolder,
                          const binding::LibraryPlace& place = kPlace);
    // SDL_Quit only when audio was started here: SDL may not be ours to stop
    // otherwise.
    ~TSDL2_LIBAPI();

    bool AudioEnable_b8p() const { return AudioEnable_b8m; }

    WALL_BINDING_FIELDS(WALL_SDL2_FUNCTIONS)

private:
    bool AudioEnable_b8m = false;
};
