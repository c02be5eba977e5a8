#pragma once
// The media library as this program reaches it: loaded by file name at start,
// its exports bound by name, one guarded wrapper per export. A missing library
// or export leaves the program running without pictures: every wrapper then
// answers with its fixed "not bound" result. One instance lives for the whole
// program; it is filled in the constructor and read-only afterwards, so the
// wrappers take no lock.
//
//   TSDKInterface_FFMPEG_API media(programDir / kMediaLibraryFile);
//   const int64_t encoder = media.Encoder_Create();  // -1: no library
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "libs/mediabridge/mediabridge.h"

namespace controlserver {

inline constexpr const char* kMediaLibraryFile = "libmediabridge.so";

// The constant-rate setter is looked for although no build of the library
// exports it (value first, handle last, like the other setters).
using FEncoder_SetUseConstCodeRate = void (*)(int32_t flag, int64_t handle);

class TSDKInterface_FFMPEG_API {
public:
    explicit TSDKInterface_FFMPEG_API(const std::filesystem::path& libraryFile);
    ~TSDKInterface_FFMPEG_API();
    TSDKInterface_FFMPEG_API(const TSDKInterface_FFMPEG_API&) = delete;
    TSDKInterface_FFMPEG_API& operator=(const TSDKInterface_FFMPEG_API&) = delete;

    bool loaded() const { return SDKHandle_n32m != nullptr; }
    // The names of the table that found no export (for the log and the tests).
    std::vector<std::string> unboundNames() const;
    bool isBound(const char* name) const;

    int64_t Encoder_Create();
    void Encoder_Close(int64_t handle);
    void Encoder_SetOutSize(int32_t width, int32_t height, int64_t handle);
    void Encoder_SetIFrameInterval(int32_t interval, int64_t handle);
    void Encoder_SetEncodeFormat(int32_t format, int64_t handle);
    void Encoder_SetFps(int32_t fps, int64_t handle);
    void Encoder_SetUseConstCodeRate(int32_t flag, int64_t handle);
    void Encoder_SetCodeRateUp(int32_t kbits, int64_t handle);
    void Encoder_SetQuality(int32_t quality, int64_t handle);
    bool Encoder_OpenVideo(int32_t width, int32_t height, int32_t pixelFormat, bool zeroLatency, bool useHardware,
                           int64_t handle);
    bool Encoder_OpenAudio(int32_t sampleRate, int32_t channels, int64_t handle);
    int32_t Encoder_EncodeVideo(const uint8_t* y, int32_t yLength, const uint8_t* u, int32_t uLength,
                                const uint8_t* v, int32_t vLength, uint8_t** out, int32_t* outLength,
                                int32_t* frameType, int32_t forceKeyFrame, int64_t handle);
    int32_t Encoder_EncodeAudio(const uint8_t* in, int32_t inLength, uint8_t** out, int32_t* outLength,
                                int64_t handle);

    // Creates a decoder and opens its video side (format 0 H.264, 1 HEVC);
    // -1 when not bound or the open failed (the decoder is then closed).
    int64_t Decoder_Create(bool useHardware, int32_t format);
    void Decoder_Close(int64_t handle);
    bool Decoder_OpenVideo(bool useHardware, int32_t format, int64_t handle);
    bool Decoder_OpenAudio(int64_t handle);
    // One call per buffer: the decoder runs its parser over the whole buffer.
    int32_t Decoder_DecodeVideo(const uint8_t* in, int32_t inLength, uint8_t** y, int32_t* yLine, uint8_t** u,
                                int32_t* uLine, uint8_t** v, int32_t* vLine, int32_t* pixelFormat, int32_t* width,
                                int32_t* height, int64_t handle);
    int32_t Decoder_DecodeAudio(const uint8_t* in, int32_t inLength, uint8_t** out, int32_t* outLength,
                                int64_t handle);

    // Creates, sets up and plays a player; 0 when not bound, refused or the
    // play failed (the player is then closed).
    int64_t Player_Create(const std::string& url, bool useHardware, void* userData, int32_t volume,
                          MediabridgeStatusCallback statusCallback, MediabridgeFrameCallback frameCallback,
                          int32_t window);
    void Player_Close(int64_t handle);
    void Player_SetDataCallback(int64_t handle, MediabridgeFrameCallback callback);
    void Player_SetStatusCallback(int64_t handle, MediabridgeStatusCallback callback);
    void Player_SetHWDataCallback(int64_t handle, int32_t flag);
    void Player_SetHWFailToSoft(int64_t handle, int32_t flag);
    void Player_SetDecodecMode(int64_t handle, int32_t useHardware, int32_t window);
    int32_t Player_Play(int64_t handle, const char* url);
    void Player_Pause(int64_t handle, bool pause);
    void Player_SetSpeed(float speed, int64_t handle);
    void Player_SetVolume(int64_t handle, int32_t volume);
    void Player_Seek(int64_t handle, int64_t positionMs);
    int64_t Player_GetDuration(int64_t handle);
    int64_t Player_GetPos(int64_t handle);
    int32_t Player_GetFrameRate(int64_t handle);
    void Player_GetPicSize(int64_t handle, int32_t* width, int32_t* height);
    void Player_SetEnableToYUV420(int64_t handle);
    void Player_SetScaleMode(int64_t handle, int32_t mode);

private:
    void bindAll();
    void clearAll();

    void* SDKHandle_n32m = nullptr;  // the loaded library; null when not loaded

    decltype(&::MediabridgeDeclareDumpFile) MediabridgeDeclareDumpFile_fm = nullptr;
    decltype(&::Encoder_Create) Encoder_Create_fm = nullptr;
    decltype(&::Encoder_Close) Encoder_Close_fm = nullptr;
    decltype(&::Encoder_SetOutSize) Encoder_SetOutSize_fm = nullptr;
    decltype(&::Encoder_SetIFrameInterval) Encoder_SetIFrameInterval_fm = nullptr;
    decltype(&::Encoder_SetEncodeFormat) Encoder_SetEncodeFormat_fm = nullptr;
    decltype(&::Encoder_SetFps) Encoder_SetFps_fm = nullptr;
    FEncoder_SetUseConstCodeRate Encoder_SetUseConstCodeRate_fm = nullptr;
    decltype(&::Encoder_SetCodeRateUp) Encoder_SetCodeRateUp_fm = nullptr;
    decltype(&::Encoder_SetQuality) Encoder_SetQuality_fm = nullptr;
    decltype(&::Encoder_OpenVideo) Encoder_OpenVideo_fm = nullptr;
    decltype(&::Encoder_OpenAudio) Encoder_OpenAudio_fm = nullptr;
    decltype(&::Encoder_EncodeVideo) Encoder_EncodeVideo_fm = nullptr;
    decltype(&::Encoder_EncodeAudio) Encoder_EncodeAudio_fm = nullptr;
    decltype(&::Decoder_Create) Decoder_Create_fm = nullptr;
    decltype(&::Decoder_Close) Decoder_Close_fm = nullptr;
    decltype(&::Decoder_OpenVideo) Decoder_OpenVideo_fm = nullptr;
    decltype(&::Decoder_OpenAudio) Decoder_OpenAudio_fm = nullptr;
    decltype(&::Decoder_DecodeVideo) Decoder_DecodeVideo_fm = nullptr;
    decltype(&::Decoder_DecodeAudio) Decoder_DecodeAudio_fm = nullptr;
    decltype(&::Player_Create) Player_Create_fm = nullptr;
    decltype(&::Player_Close) Player_Close_fm = nullptr;
    decltype(&::Player_SetDataCallback) Player_SetDataCallback_fm = nullptr;
    decltype(&::Player_SetStatusCallback) Player_SetStatusCallback_fm = nullptr;
    decltype(&::Player_SetHWDataCallback) Player_SetHWDataCallback_fm = nullptr;
    decltype(&::Player_SetHWFailToSoft) Player_SetHWFailToSoft_fm = nullptr;
    decltype(&::Player_SetDecodecMode) Player_SetDecodecMode_fm = nullptr;
    decltype(&::Player_Play) Player_Play_fm = nullptr;
    decltype(&::Player_Pause) Player_Pause_fm = nullptr;
    decltype(&::Player_SetSpeed) Player_SetSpeed_fm = nullptr;
    decltype(&::Player_SetVolume) Player_SetVolume_fm = nullptr;
    decltype(&::Player_Seek) Player_Seek_fm = nullptr;
    decltype(&::Player_GetDuration) Player_GetDuration_fm = nullptr;
    decltype(&::Player_GetPos) Player_GetPos_fm = nullptr;
    decltype(&::Player_GetFrameRate) Player_GetFrameRate_fm = nullptr;
    decltype(&::Player_GetPicSize) Player_GetPicSize_fm = nullptr;
    decltype(&::Player_SetEnableToYUV420) Player_SetEnableToYUV420_fm = nullptr;
    decltype(&::Player_SetScaleMode) Player_SetScaleMode_fm = nullptr;
};

}  // namespace controlserver
