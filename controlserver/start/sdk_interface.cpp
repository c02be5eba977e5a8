#include "controlserver/start/sdk_interface.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "controlserver/start/sdk_interface_guard.h"

namespace controlserver {
namespace {

using media::guarded;
using media::guardedVoid;
const platform::Log& mediaLog() { return media::log(); }

// Every name the binding looks for, once, so the binding and the report of
// unbound names cannot drift apart. Player_Restart and Player_GetPlayStatus
// are left out on purpose: nothing here calls them.
#define WALL_MEDIA_NAMES(X)                                                                                     \
    X(MediabridgeDeclareDumpFile)                                                                                \
    X(Encoder_Create) X(Encoder_Close) X(Encoder_SetOutSize) X(Encoder_SetIFrameInterval)                        \
    X(Encoder_SetEncodeFormat) X(Encoder_SetFps) X(Encoder_SetUseConstCodeRate) X(Encoder_SetCodeRateUp)         \
    X(Encoder_SetQuality) X(Encoder_OpenVideo) X(Encoder_OpenAudio) X(Encoder_EncodeVideo) X(Encoder_EncodeAudio) \
    X(Decoder_Create) X(Decoder_Close) X(Decoder_OpenVideo) X(Decoder_OpenAudio) X(Decoder_DecodeVideo)          \
    X(Decoder_DecodeAudio)                                                                                       \
    X(Player_Create) X(Player_Close) X(Player_SetDataCallback) X(Player_SetStatusCallback)                       \
    X(Player_SetHWDataCallback) X(Player_SetHWFailToSoft) X(Player_SetDecodecMode) X(Player_Play) X(Player_Pause) \
    X(Player_SetSpeed) X(Player_SetVolume) X(Player_Seek) X(Player_GetDuration) X(Player_GetPos)                 \
    X(Player_GetFrameRate) X(Player_GetPicSize) X(Player_SetEnableToYUV420) X(Player_SetScaleMode)

}  // namespace

TSDKInterface_FFMPEG_API::TSDKInterface_FFMPEG_API(const std::filesystem::path& libraryFile) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(libraryFile, ec)) {
        mediaLog().warn("no media library at %s; running without pictures", libraryFile.c_str());
        return;
    }
    // The library finds FFmpeg and SDL2 through its own run path; the loader's
    // search path cannot be changed for a running process.
    SDKHandle_n32m = ::dlopen(libraryFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!SDKHandle_n32m) {
        const char* why = ::dlerror();
        mediaLog().warn("media library %s does not load (%s); running without pictures", libraryFile.c_str(),
                        why ? why : "no reason given");
        return;
    }
    bindAll();
    const auto missing = unboundNames();
    for (const auto& name : missing) mediaLog().info("media library has no %s", name.c_str());
    guardedVoid(MediabridgeDeclareDumpFile_fm);
}

TSDKInterface_FFMPEG_API::~TSDKInterface_FFMPEG_API() {
    if (SDKHandle_n32m) ::dlclose(SDKHandle_n32m);
    SDKHandle_n32m = nullptr;
    clearAll();
}

void TSDKInterface_FFMPEG_API::bindAll() {
#define WALL_BIND(name) name##_fm = reinterpret_cast<decltype(name##_fm)>(::dlsym(SDKHandle_n32m, #name));
    WALL_MEDIA_NAMES(WALL_BIND)
#undef WALL_BIND
}

void TSDKInterface_FFMPEG_API::clearAll() {
#define WALL_CLEAR(name) name##_fm = nullptr;
    WALL_MEDIA_NAMES(WALL_CLEAR)
#undef WALL_CLEAR
}

std::vector<std::string> TSDKInterface_FFMPEG_API::unboundNames() const {
    std::vector<std::string> names;
#define WALL_UNBOUND(name) \
    if (!name##_fm) names.emplace_back(#name);
    WALL_MEDIA_NAMES(WALL_UNBOUND)
#undef WALL_UNBOUND
    return names;
}

bool TSDKInterface_FFMPEG_API::isBound(const char* name) const {
    const auto missing = unboundNames();
    bool known = false;
#define WALL_KNOWN(n) known = known || std::strcmp(name, #n) == 0;
    WALL_MEDIA_NAMES(WALL_KNOWN)
#undef WALL_KNOWN
    return known && std::find(missing.begin(), missing.end(), name) == missing.end();
}

// Encoder.

int64_t TSDKInterface_FFMPEG_API::Encoder_Create() { return guarded<int64_t>(Encoder_Create_fm, -1, 0); }
void TSDKInterface_FFMPEG_API::Encoder_Close(int64_t h) { guardedVoid(Encoder_Close_fm, h); }
void TSDKInterface_FFMPEG_API::Encoder_SetOutSize(int32_t w, int32_t hgt, int64_t h) {
    guardedVoid(Encoder_SetOutSize_fm, w, hgt, h);
}
void TSDKInterface_FFMPEG_API::Encoder_SetIFrameInterval(int32_t i, int64_t h) {
    guardedVoid(Encoder_SetIFrameInterval_fm, i, h);
}
void TSDKInterface_FFMPEG_API::Encoder_SetEncodeFormat(int32_t f, int64_t h) {
    guardedVoid(Encoder_SetEncodeFormat_fm, f, h);
}
void TSDKInterface_FFMPEG_API::Encoder_SetFps(int32_t f, int64_t h) { guardedVoid(Encoder_SetFps_fm, f, h); }
void TSDKInterface_FFMPEG_API::Encoder_SetUseConstCodeRate(int32_t f, int64_t h) {
    guardedVoid(Encoder_SetUseConstCodeRate_fm, f, h);
}
void TSDKInterface_FFMPEG_API::Encoder_SetCodeRateUp(int32_t k, int64_t h) {
    guardedVoid(Encoder_SetCodeRateUp_fm, k, h);
}
void TSDKInterface_FFMPEG_API::Encoder_SetQuality(int32_t q, int64_t h) { guardedVoid(Encoder_SetQuality_fm, q, h); }

bool TSDKInterface_FFMPEG_API::Encoder_OpenVideo(int32_t w, int32_t hgt, int32_t pixelFormat, bool zeroLatency,
                                                 bool useHardware, int64_t h) {
    return guarded<uint8_t>(Encoder_OpenVideo_fm, 0, 0, w, hgt, pixelFormat, static_cast<uint8_t>(zeroLatency),
                            static_cast<uint8_t>(useHardware), h) != 0;
}

bool TSDKInterface_FFMPEG_API::Encoder_OpenAudio(int32_t rate, int32_t channels, int64_t h) {
    return guarded<uint8_t>(Encoder_OpenAudio_fm, 0, 0, rate, channels, h) != 0;
}

int32_t TSDKInterface_FFMPEG_API::Encoder_EncodeVideo(const uint8_t* y, int32_t yLength, const uint8_t* u,
                                                      int32_t uLength, const uint8_t* v, int32_t vLength,
                                                      uint8_t** out, int32_t* outLength, int32_t* frameType,
                                                      int32_t forceKeyFrame, int64_t h) {
    return guarded<int32_t>(Encoder_EncodeVideo_fm, -1, -1, y, yLength, u, uLength, v, vLength, out, outLength,
                            frameType, forceKeyFrame, h);
}

int32_t TSDKInterface_FFMPEG_API::Encoder_EncodeAudio(const uint8_t* in, int32_t inLength, uint8_t** out,
                                                      int32_t* outLength, int64_t h) {
    return guarded<int32_t>(Encoder_EncodeAudio_fm, 0, 0, in, inLength, out, outLength, h);
}

// Decoder.

int64_t TSDKInterface_FFMPEG_API::Decoder_Create(bool useHardware, int32_t format) {
    if (!Decoder_Create_fm || !Decoder_OpenVideo_fm || !Decoder_Close_fm) return -1;
    const int64_t handle = guarded<int64_t>(Decoder_Create_fm, -1, -1);
    if (handle == 0 || handle == -1) return -1;
    if (Decoder_OpenVideo(useHardware, format, handle)) return handle;
    Decoder_Close(handle);
    return -1;
}

void TSDKInterface_FFMPEG_API::Decoder_Close(int64_t h) { guardedVoid(Decoder_Close_fm, h); }

bool TSDKInterface_FFMPEG_API::Decoder_OpenVideo(bool useHardware, int32_t format, int64_t h) {
    return guarded<uint8_t>(Decoder_OpenVideo_fm, 0, 0, static_cast<uint8_t>(useHardware), format, h) != 0;
}

bool TSDKInterface_FFMPEG_API::Decoder_OpenAudio(int64_t h) {
    return guarded<uint8_t>(Decoder_OpenAudio_fm, 0, 0, h) != 0;
}

int32_t TSDKInterface_FFMPEG_API::Decoder_DecodeVideo(const uint8_t* in, int32_t inLength, uint8_t** y,
                                                      int32_t* yLine, uint8_t** u, int32_t* uLine, uint8_t** v,
                                                      int32_t* vLine, int32_t* pixelFormat, int32_t* width,
                                                      int32_t* height, int64_t h) {
    return guarded<int32_t>(Decoder_DecodeVideo_fm, 0, 0, in, inLength, y, yLine, u, uLine, v, vLine, pixelFormat,
                            width, height, h);
}

int32_t TSDKInterface_FFMPEG_API::Decoder_DecodeAudio(const uint8_t* in, int32_t inLength, uint8_t** out,
                                                      int32_t* outLength, int64_t h) {
    return guarded<int32_t>(Decoder_DecodeAudio_fm, 0, 0, in, inLength, out, outLength, h);
}

}  // namespace controlserver
