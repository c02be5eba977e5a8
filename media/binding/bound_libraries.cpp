#include "media/binding/bound_libraries.h"

#include "platform/process.h"

namespace binding {

BoundLibraries::BoundLibraries(const std::filesystem::path& programFolder)
    : avUtil(programFolder),
      swreSample(programFolder),
      swScale(programFolder),
      postProc(programFolder),
      avCodec(programFolder),
      avFormat(programFolder),
      avFilter(programFolder),
      sdl2(programFolder),
      avDevice(programFolder) {}

const BoundLibraries& boundLibraries() {
    static const BoundLibraries* const libraries =
        new BoundLibraries(platform::currentExecutableDir());
    return *libraries;
}

}  // namespace binding
