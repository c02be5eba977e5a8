#pragma once
// Calls into the media library through a pointer that may be unbound. The
// exports are C functions and raise no C++ exceptions; the try costs nothing
// on the normal path, so a library built otherwise still cannot take the
// caller down with an exception.
#include <chrono>

#include "platform/log.h"

namespace controlserver::media {

inline const platform::Log& log() {
    static const platform::Log instance{"media"};
    return instance;
}

template <class R, class F, class... A>
R guarded(F function, R notBound, R fault, A... args) {
    if (!function) return notBound;
    try {
        return static_cast<R>(function(args...));
    } catch (...) {
        log().warnEvery(std::chrono::seconds(30), "a media-library call raised an exception");
        return fault;
    }
}

template <class F, class... A>
void guardedVoid(F function, A... args) {
    if (!function) return;
    try {
        function(args...);
    } catch (...) {
        log().warnEvery(std::chrono::seconds(30), "a media-library call raised an exception");
    }
}

}  // namespace controlserver::media
