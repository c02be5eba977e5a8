// A decoder plug-in for the loader's tests: notes each call in the file that
// CAMSTUB_LOG names, and answers InitHardware with STUB_INIT.
#include <cstdio>
#include <cstdlib>

#include "libs/camera/include/camdecode.h"

namespace {

void note(const char* what) {
    const char* file = std::getenv("CAMSTUB_LOG");
    if (!file) return;
    if (FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%s %s\n", what, STUB_NAME);
        std::fclose(out);
    }
}

VideoFactory gFactory{};
DecodeVideo gDecoder{};

const DecodeVideoOps kDecoderOps = {[](DecodeVideo*) { return &gFactory; }};

const VideoFactoryOps kFactoryOps = {
    [](VideoFactory*, int32_t) {
        note("decoder");
        return &gDecoder;
    },
    [](VideoFactory*, DecodeVideo** d) { *d = nullptr; },
    nullptr,
    nullptr,
    [](VideoFactory*) {
        note("init");
        return int32_t{STUB_INIT};
    },
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void CreateVideoFactory(VideoFactory** out) {
    note("create");
    gFactory.ops = &kFactoryOps;
    gDecoder.ops = &kDecoderOps;
    *out = &gFactory;
}

extern "C" __attribute__((visibility("default"))) void DestroyVideoFactory(VideoFactory** factory) {
    note("destroy");
    *factory = nullptr;
}
