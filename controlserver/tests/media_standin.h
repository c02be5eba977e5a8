#pragma once
// The stand-in media libraries of the tests, copied under the binding's file
// name into a scratch folder, and the stand-in's own exports for reading back
// what the binding passed.
#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "controlserver/start/sdk_interface.h"
#include "testsupport/scratch.h"

namespace mediatest {

enum class Library { None, Garbage, Standin, StandinWithoutConstRate };

// The library file that the binding should load for the case, in folder.
inline std::filesystem::path placeLibrary(const std::filesystem::path& folder, Library library) {
    const auto target = folder / controlserver::kMediaLibraryFile;
    switch (library) {
    case Library::None: break;
    case Library::Garbage: {
        FILE* f = std::fopen(target.c_str(), "wb");
        std::fputs("not a shared library", f);
        std::fclose(f);
        break;
    }
    case Library::Standin: std::filesystem::copy_file(MEDIABRIDGE_STANDIN, target); break;
    case Library::StandinWithoutConstRate: std::filesystem::copy_file(MEDIABRIDGE_STANDIN_NOCONST, target); break;
    }
    return target;
}

// A binding over a stand-in in a folder of its own, and the stand-in's extras.
class StandinMedia {
public:
    explicit StandinMedia(Library library = Library::Standin)
        : file_(placeLibrary(dir_.path(), library)), media_(std::make_unique<controlserver::TSDKInterface_FFMPEG_API>(file_)) {
        extras_ = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    }
    ~StandinMedia() {
        if (extras_) ::dlclose(extras_);
    }
    controlserver::TSDKInterface_FFMPEG_API& media() { return *media_; }

    // width, height, fps, key-frame interval, quality, rate ceiling, format,
    // input pixel format, zero latency, hardware; false for an unknown handle.
    bool settings(int64_t handle, int32_t (&out)[10], int32_t& constRate) {
        auto f = extra<int32_t (*)(int64_t, int32_t*, int32_t*)>("Standin_EncoderSettings");
        return f && f(handle, out, &constRate) != 0;
    }
    int dumpFileCalls() {
        auto f = extra<int32_t (*)()>("Standin_DumpFileCalls");
        return f ? f() : -1;
    }
    int openEncoders() {
        auto f = extra<int32_t (*)()>("Standin_OpenEncoders");
        return f ? f() : -1;
    }

private:
    template <class F>
    F extra(const char* name) {
        return extras_ ? reinterpret_cast<F>(::dlsym(extras_, name)) : nullptr;
    }
    testsupport::ScratchDir dir_;
    std::filesystem::path file_;
    std::unique_ptr<controlserver::TSDKInterface_FFMPEG_API> media_;
    void* extras_ = nullptr;
};

}  // namespace mediatest
