// camrender: the software decoder plug-in, one factory per process.
#include <new>

#include "libs/camera/include/camdecode.h"
#include "libs/camera/render/render_decoder.h"
#include "libs/camera/util/logger.h"

namespace camsdk {

Logger& componentLog() {
    static Logger logger("camrender_wk.log", "camrender_err.log");
    return logger;
}

}  // namespace camsdk

namespace {

VideoFactory gFactory{};

// Filled by position, so the nulls hold the places of operations this plug-in does not offer.
const VideoFactoryOps kFactoryOps = {
    [](VideoFactory* f, int32_t) -> DecodeVideo* { return new (std::nothrow) camrender::RenderDecoder(f); },
    [](VideoFactory*, DecodeVideo** decoder) {
        if (!decoder) return;
        // The cast back to the created type makes the right destructor run; deleting null does
        // nothing.
        delete static_cast<camrender::RenderDecoder*>(*decoder);
        *decoder = nullptr;
    },
    nullptr,
    nullptr,
    [](VideoFactory*) { return int32_t{0}; },  // software: no hardware to be ready
};

}  // namespace

extern "C" {

CAMSDK_EXPORT void CreateVideoFactory(VideoFactory** out) {
    if (!out) return;
    gFactory.ops = &kFactoryOps;
    *out = &gFactory;
}

// The factory is a static object, so nothing is freed and only the caller's pointer is cleared;
// decoders made from it keep a valid factory.
CAMSDK_EXPORT void DestroyVideoFactory(VideoFactory** factory) {
    if (factory) *factory = nullptr;
}

}  // extern "C"
