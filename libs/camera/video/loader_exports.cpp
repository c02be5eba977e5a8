// The exports of the decoder-factory loader: the list file and the plug-ins
// lie beside this library.
#include <dlfcn.h>

#include <filesystem>

#include "libs/camera/include/camdecode.h"
#include "libs/camera/video/decoder_loader.h"

namespace {

std::filesystem::path libraryFolder() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&GetDecodeVideoFactory), &info) || !info.dli_fname) return {};
    std::error_code ec;
    const auto path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path(info.dli_fname).parent_path() : path.parent_path();
}

camvideo::DecoderLoader& loader() {
    // Never destroyed: plug-ins handed out stay in use until the process ends.
    static auto* instance = new camvideo::DecoderLoader(libraryFolder(), "libcamrender.so");
    return *instance;
}

}  // namespace

extern "C" {

VideoFactory* GetDecodeVideoFactory(const uint32_t* card, int32_t soft) {
    if (!card) return nullptr;
    return loader().factory(*card, soft != 0);
}

int32_t ScanHardDecodeFactory(uint32_t* card) { return loader().scanHardware(card) ? 1 : 0; }

void DestroyFactory(const uint32_t* card, int32_t flags) {
    (void)card;
    if (flags & 0x3) loader().releaseHardware();
}

}  // extern "C"
