#pragma once
// The engine reaches FFmpeg and SDL only through the process's bound
// libraries. Each part checks, before it first calls, that every entry it
// uses is bound, so an unbound entry is never called.
#include <initializer_list>
#include <string>

#include "media/binding/bound_libraries.h"

namespace mediaengine {

inline const binding::BoundLibraries& ff() { return binding::boundLibraries(); }

// True when every address is bound; otherwise logs the part that cannot run once.
bool allBound(const char* part, std::initializer_list<const void*> entries);

// FFmpeg's text for an error code (through the binding; the number alone
// when av_strerror is unbound).
std::string ffmpegError(int code);

}  // namespace mediaengine
