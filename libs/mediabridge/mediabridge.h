#pragma once
// The media library's C surface: a player, an encoder and an elementary-stream
// decoder behind signed 64-bit handles (0 is never valid), and the crash-dump
// export. Callers bind these names at run time; the library builds them with
// MEDIABRIDGE_EXPORT. Pointers are native width.
//
// Setters and operations of the encoder and the decoder take their values
// first and the handle last; the player's exports take the handle first.
// Buffers handed out stay owned by the object until the next call on the same
// handle or its close.
#include <cstdint>

#if defined(MEDIABRIDGE_BUILD)
#define MEDIABRIDGE_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define MEDIABRIDGE_EXPORT extern "C"
#endif

// Frame callback: handle, plane pointers, line sizes, width, height, FFmpeg
// pixel format, presentation time in ms, the user data given to Player_Create.
typedef void (*MediabridgeFrameCallback)(int64_t handle, uint8_t** planes, int32_t* lineSizes, int32_t width,
                                         int32_t height, int32_t pixelFormat, int64_t ptsMs, void* userData);
// Status callback: 2 playing again after a seek, 1 end of stream (once).
typedef void (*MediabridgeStatusCallback)(int64_t handle, int32_t status, void* userData);

MEDIABRIDGE_EXPORT void MediabridgeDeclareDumpFile(void);

MEDIABRIDGE_EXPORT int64_t Player_Create(void* userData);
MEDIABRIDGE_EXPORT void Player_Close(int64_t handle);
MEDIABRIDGE_EXPORT void Player_SetDecodecMode(int64_t handle, int32_t useHardware, int32_t window);
MEDIABRIDGE_EXPORT void Player_SetDataCallback(int64_t handle, MediabridgeFrameCallback callback);
MEDIABRIDGE_EXPORT void Player_SetStatusCallback(int64_t handle, MediabridgeStatusCallback callback);
MEDIABRIDGE_EXPORT void Player_SetHWDataCallback(int64_t handle, int32_t flag);
MEDIABRIDGE_EXPORT void Player_SetHWFailToSoft(int64_t handle, int32_t flag);
MEDIABRIDGE_EXPORT void Player_SetEnableToYUV420(int64_t handle);
MEDIABRIDGE_EXPORT void Player_SetScaleMode(int64_t handle, int32_t mode);
MEDIABRIDGE_EXPORT void Player_SetVolume(int64_t handle, int32_t volume);
MEDIABRIDGE_EXPORT void Player_SetSpeed(float speed, int64_t handle);
MEDIABRIDGE_EXPORT int32_t Player_Play(int64_t handle, const char* url);
MEDIABRIDGE_EXPORT void Player_Pause(int64_t handle, uint8_t pause);
MEDIABRIDGE_EXPORT void Player_Restart(int64_t handle);
MEDIABRIDGE_EXPORT void Player_Seek(int64_t handle, int64_t positionMs);
MEDIABRIDGE_EXPORT int64_t Player_GetDuration(int64_t handle);
MEDIABRIDGE_EXPORT int64_t Player_GetPos(int64_t handle);
MEDIABRIDGE_EXPORT int32_t Player_GetFrameRate(int64_t handle);
MEDIABRIDGE_EXPORT void Player_GetPicSize(int64_t handle, int32_t* width, int32_t* height);
MEDIABRIDGE_EXPORT int32_t Player_GetPlayStatus(void);

MEDIABRIDGE_EXPORT int64_t Encoder_Create(void);
MEDIABRIDGE_EXPORT void Encoder_Close(int64_t handle);
MEDIABRIDGE_EXPORT void Encoder_SetOutSize(int32_t width, int32_t height, int64_t handle);
MEDIABRIDGE_EXPORT void Encoder_SetIFrameInterval(int32_t interval, int64_t handle);
MEDIABRIDGE_EXPORT void Encoder_SetEncodeFormat(int32_t format, int64_t handle);
MEDIABRIDGE_EXPORT void Encoder_SetFps(int32_t fps, int64_t handle);
MEDIABRIDGE_EXPORT void Encoder_SetCodeRateUp(int32_t kbits, int64_t handle);
MEDIABRIDGE_EXPORT void Encoder_SetQuality(int32_t quality, int64_t handle);
MEDIABRIDGE_EXPORT uint8_t Encoder_OpenVideo(int32_t width, int32_t height, int32_t pixelFormat, uint8_t zeroLatency,
                                             uint8_t useHardware, int64_t handle);
MEDIABRIDGE_EXPORT uint8_t Encoder_OpenAudio(int32_t sampleRate, int32_t channels, int64_t handle);
MEDIABRIDGE_EXPORT int32_t Encoder_EncodeVideo(const uint8_t* y, int32_t yLength, const uint8_t* u, int32_t uLength,
                                               const uint8_t* v, int32_t vLength, uint8_t** out, int32_t* outLength,
                                               int32_t* frameType, int32_t forceKeyFrame, int64_t handle);
MEDIABRIDGE_EXPORT int32_t Encoder_EncodeAudio(const uint8_t* in, int32_t inLength, uint8_t** out, int32_t* outLength,
                                               int64_t handle);

MEDIABRIDGE_EXPORT int64_t Decoder_Create(void);
MEDIABRIDGE_EXPORT void Decoder_Close(int64_t handle);
MEDIABRIDGE_EXPORT uint8_t Decoder_OpenVideo(uint8_t useHardware, int32_t format, int64_t handle);
MEDIABRIDGE_EXPORT uint8_t Decoder_OpenAudio(int64_t handle);
MEDIABRIDGE_EXPORT int32_t Decoder_DecodeVideo(const uint8_t* in, int32_t inLength, uint8_t** y, int32_t* yLine,
                                               uint8_t** u, int32_t* uLine, uint8_t** v, int32_t* vLine,
                                               int32_t* pixelFormat, int32_t* width, int32_t* height, int64_t handle);
MEDIABRIDGE_EXPORT int32_t Decoder_DecodeAudio(const uint8_t* in, int32_t inLength, uint8_t** out, int32_t* outLength,
                                               int64_t handle);
