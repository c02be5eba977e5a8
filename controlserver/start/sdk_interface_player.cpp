// The player's wrappers: the creation wrapper sets a player up and plays it
// in one call, the rest pass through.
#include <algorithm>

#include "controlserver/start/sdk_interface.h"
#include "controlserver/start/sdk_interface_guard.h"

namespace controlserver {
namespace {

using media::guarded;
using media::guardedVoid;

// Wraps the media library's player exports behind function pointers that may be unbound, so every
// call here goes through guarded or guardedVoid and falls back to a fixed result or to nothing.
// Player_Create is the one sequence: it creates a handle, configures it through the wrappers
// below, then starts play, and hands out the handle only when play succeeded. The handle is the
// sole state passed between calls, and 0 means there is no player.
constexpr int32_t kScaleModeStretch = 3;

}  // namespace

int64_t TSDKInterface_FFMPEG_API::Player_Create(const std::string& url, bool useHardware, void* userData,
                                                int32_t volume, MediabridgeStatusCallback statusCallback,
                                                MediabridgeFrameCallback frameCallback, int32_t window) {
    // Checked before a player exists, because the void wrappers skip an unbound pointer silently
    // and the player would then run without its callbacks or decode mode. The other setters may be
    // unbound; their step is just left out.
    if (!Player_Create_fm || !Player_SetDataCallback_fm || !Player_SetStatusCallback_fm ||
        !Player_SetDecodecMode_fm || !Player_Play_fm)
        return 0;
    const int64_t handle = guarded<int64_t>(Player_Create_fm, 0, 0, userData);
    if (handle == 0) return 0;
    Player_SetDecodecMode(handle, useHardware ? 1 : 0, window);
    Player_SetDataCallback(handle, frameCallback);
    Player_SetStatusCallback(handle, statusCallback);
    Player_SetHWFailToSoft(handle, 1);
    // Only this path clamps: 150 becomes 100 and -5 becomes 0, while a direct Player_SetVolume
    // passes its value on unchanged.
    Player_SetVolume(handle, std::clamp(volume, 0, 100));
    if (useHardware) Player_SetScaleMode(handle, kScaleModeStretch);
    else Player_SetEnableToYUV420(handle);
    // Anything but 0 is a failure, including the wrapper's own -1, so the handle is closed here
    // and never reaches the caller.
    if (Player_Play(handle, url.c_str()) != 0) {
        Player_Close(handle);
        return 0;
    }
    // The conversion takes effect only on an open player, so it is asked again.
    if (!useHardware) Player_SetEnableToYUV420(handle);
    return handle;
}

void TSDKInterface_FFMPEG_API::Player_Close(int64_t h) { guardedVoid(Player_Close_fm, h); }
void TSDKInterface_FFMPEG_API::Player_SetDataCallback(int64_t h, MediabridgeFrameCallback c) {
    guardedVoid(Player_SetDataCallback_fm, h, c);
}
void TSDKInterface_FFMPEG_API::Player_SetStatusCallback(int64_t h, MediabridgeStatusCallback c) {
    guardedVoid(Player_SetStatusCallback_fm, h, c);
}
void TSDKInterface_FFMPEG_API::Player_SetHWDataCallback(int64_t h, int32_t f) {
    guardedVoid(Player_SetHWDataCallback_fm, h, f);
}
void TSDKInterface_FFMPEG_API::Player_SetHWFailToSoft(int64_t h, int32_t f) {
    guardedVoid(Player_SetHWFailToSoft_fm, h, f);
}
void TSDKInterface_FFMPEG_API::Player_SetDecodecMode(int64_t h, int32_t hw, int32_t window) {
    guardedVoid(Player_SetDecodecMode_fm, h, hw, window);
}
int32_t TSDKInterface_FFMPEG_API::Player_Play(int64_t h, const char* url) {
    return guarded<int32_t>(Player_Play_fm, -1, -1, h, url);
}
void TSDKInterface_FFMPEG_API::Player_Pause(int64_t h, bool pause) {
    guardedVoid(Player_Pause_fm, h, static_cast<uint8_t>(pause));
}
// Speed comes before the handle, unlike in the other wrappers. Both convert implicitly, so swapped
// arguments would still compile.
void TSDKInterface_FFMPEG_API::Player_SetSpeed(float speed, int64_t h) { guardedVoid(Player_SetSpeed_fm, speed, h); }
void TSDKInterface_FFMPEG_API::Player_SetVolume(int64_t h, int32_t v) { guardedVoid(Player_SetVolume_fm, h, v); }
void TSDKInterface_FFMPEG_API::Player_Seek(int64_t h, int64_t ms) { guardedVoid(Player_Seek_fm, h, ms); }
// 0 also stands for an unbound pointer or an exception, so a caller cannot tell those from a
// reported zero.
int64_t TSDKInterface_FFMPEG_API::Player_GetDuration(int64_t h) {
    return guarded<int64_t>(Player_GetDuration_fm, 0, 0, h);
}
int64_t TSDKInterface_FFMPEG_API::Player_GetPos(int64_t h) { return guarded<int64_t>(Player_GetPos_fm, 0, 0, h); }
int32_t TSDKInterface_FFMPEG_API::Player_GetFrameRate(int64_t h) {
    return guarded<int32_t>(Player_GetFrameRate_fm, 0, 0, h);
}
// When the pointer is unbound nothing is written to w and hgt, so callers must set them
// beforehand.
void TSDKInterface_FFMPEG_API::Player_GetPicSize(int64_t h, int32_t* w, int32_t* hgt) {
    guardedVoid(Player_GetPicSize_fm, h, w, hgt);
}
void TSDKInterface_FFMPEG_API::Player_SetEnableToYUV420(int64_t h) { guardedVoid(Player_SetEnableToYUV420_fm, h); }
void TSDKInterface_FFMPEG_API::Player_SetScaleMode(int64_t h, int32_t m) {
    guardedVoid(Player_SetScaleMode_fm, h, m);
}

}  // namespace controlserver
