// A stand-in for the media library, loaded by the binding from scratch
// folders. Its encoder puts out small packets that tell what went in (a
// counter, the picture size, the first pixel), so the wall encoder's frames
// can be checked without a real codec; a few extra exports let the tests read
// back the settings the binding passed.
#define MEDIABRIDGE_BUILD
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "libs/mediabridge/mediabridge.h"

namespace {

// One entry lives here for each handle between Encoder_Create and Encoder_Close. The setters and
// Encoder_OpenVideo write into it, Encoder_EncodeVideo reads the size and interval from it, and
// Standin_EncoderSettings copies it out, so a test sees the last value stored in each slot.
struct Encoder {
    // The position is the contract: slots 2 to 6 belong to the setters, 7 to 9 to
    // Encoder_OpenVideo, and 0 and 1 to both Encoder_SetOutSize and Encoder_OpenVideo. A new slot
    // must go into the readback order too. The size starts at -1, so "never set" can be told from
    // a real size.
    int32_t settings[10] = {-1, -1, 25, 50, 10, 2048, 0, 0, 0, 0};  // see Standin_EncoderSettings
    int32_t constRate = 0;
    // Encoding returns -1 until Encoder_OpenVideo has succeeded once on this handle.
    bool open = false;
    uint32_t frames = 0;
    // Owns the bytes Encoder_EncodeVideo hands out. The pointer is good until the next accepted
    // frame on the same handle or its Encoder_Close, so a caller has to copy before either.
    std::vector<uint8_t> packet;
};

std::mutex gMutex;  // guards everything below
std::map<int64_t, Encoder> gEncoders;
// Starts at 1 and only grows, so 0 is never a valid encoder handle and a closed number is not
// given out again.
int64_t gNextHandle = 1;
// Counted for as long as the library stays loaded; no export sets it back.
int gDumpCalls = 0;

// The caller must hold gMutex for as long as it uses the pointer, since Encoder_Close may erase
// the entry from another thread. Creating other encoders does not move it, as map nodes stay in
// place.
Encoder* find(int64_t h) {
    const auto it = gEncoders.find(h);
    return it == gEncoders.end() ? nullptr : &it->second;
}

// Low byte first: 1920, or 0x0780, becomes 80 07. Bits above the sixteenth are dropped.
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

// Order: width, height, fps, key-frame interval, quality, rate ceiling,
// format, input pixel format, zero latency, hardware. False for an unknown handle.
MEDIABRIDGE_EXPORT int32_t Standin_EncoderSettings(int64_t h, int32_t* out10, int32_t* constRate) {
    std::lock_guard lock(gMutex);
    Encoder* e = find(h);
    if (!e) return 0;
    // Copies all ten values, so out10 needs room for 40 bytes. For an unknown handle neither
    // output is touched.
    std::memcpy(out10, e->settings, sizeof e->settings);
    *constRate = e->constRate;
    return 1;
}
MEDIABRIDGE_EXPORT int32_t Standin_DumpFileCalls() {
    std::lock_guard lock(gMutex);
    return gDumpCalls;
}
// Counts handles created and not yet closed, opened or not, so a handle the binding forgets to
// close shows up here.
MEDIABRIDGE_EXPORT int32_t Standin_OpenEncoders() {
    std::lock_guard lock(gMutex);
    return static_cast<int32_t>(gEncoders.size());
}

MEDIABRIDGE_EXPORT void MediabridgeDeclareDumpFile(void) {
    std::lock_guard lock(gMutex);
    ++gDumpCalls;
}

MEDIABRIDGE_EXPORT int64_t Encoder_Create(void) {
    std::lock_guard lock(gMutex);
    const int64_t h = gNextHandle++;
    gEncoders[h] = Encoder{};
    return h;
}
MEDIABRIDGE_EXPORT void Encoder_Close(int64_t h) {
    std::lock_guard lock(gMutex);
    // This also frees the packet last handed out. A handle that is unknown or already closed
    // erases nothing.
    gEncoders.erase(h);
}
// Each use expands to one exported function with the value first and the handle last:
// Encoder_SetFps(30, h) stores 30 in slot 2. An unknown handle is ignored without a sign to the
// caller.
#define STANDIN_SETTER(name, index)                        \
    MEDIABRIDGE_EXPORT void name(int32_t value, int64_t h) { \
        std::lock_guard lock(gMutex);                      \
        if (Encoder* e = find(h)) e->settings[index] = value; \
    }
STANDIN_SETTER(Encoder_SetFps, 2)
STANDIN_SETTER(Encoder_SetIFrameInterval, 3)
STANDIN_SETTER(Encoder_SetQuality, 4)
STANDIN_SETTER(Encoder_SetCodeRateUp, 5)
STANDIN_SETTER(Encoder_SetEncodeFormat, 6)
#ifndef STANDIN_WITHOUT_CONST_RATE
MEDIABRIDGE_EXPORT void Encoder_SetUseConstCodeRate(int32_t flag, int64_t h) {
    // With STANDIN_WITHOUT_CONST_RATE defined this export is absent, and the constant rate then
    // reads back as 0.
    std::lock_guard lock(gMutex);
    if (Encoder* e = find(h)) e->constRate = flag;
}
#endif
MEDIABRIDGE_EXPORT void Encoder_SetOutSize(int32_t w, int32_t hgt, int64_t h) {
    std::lock_guard lock(gMutex);
    // These are the slots Encoder_OpenVideo writes as well, so the later call wins, and the input
    // length Encoder_EncodeVideo expects changes with them.
    if (Encoder* e = find(h)) e->settings[0] = w, e->settings[1] = hgt;
}
MEDIABRIDGE_EXPORT uint8_t Encoder_OpenVideo(int32_t w, int32_t hgt, int32_t pixelFormat, uint8_t zeroLatency,
                                             uint8_t useHardware, int64_t h) {
    std::lock_guard lock(gMutex);
    Encoder* e = find(h);
    // Refused before anything is written, so a failed open leaves the earlier settings and frame
    // count as they were.
    if (!e || w <= 0 || hgt <= 0) return 0;
    e->settings[0] = w, e->settings[1] = hgt, e->settings[7] = pixelFormat;
    e->settings[8] = zeroLatency, e->settings[9] = useHardware;
    e->open = true;
    // Opening again restarts the numbering, so the first packet after it carries frame 0.
    e->frames = 0;
    return 1;
}
MEDIABRIDGE_EXPORT uint8_t Encoder_OpenAudio(int32_t, int32_t, int64_t) { return 0; }

// Packet: u32 frame number, u16 width, u16 height, the first input pixel.
MEDIABRIDGE_EXPORT int32_t Encoder_EncodeVideo(const uint8_t* y, int32_t yLength, const uint8_t*, int32_t,
                                               const uint8_t*, int32_t, uint8_t** out, int32_t* outLength,
                                               int32_t* frameType, int32_t forceKeyFrame, int64_t h) {
    std::lock_guard lock(gMutex);
    Encoder* e = find(h);
    if (!e) return 0;
    *out = nullptr, *outLength = 0, *frameType = 0;
    // The whole picture is expected in the first plane at four bytes a pixel: 64 by 48 needs
    // exactly 12288 bytes. The other two planes are ignored.
    const int32_t expected = e->settings[0] * e->settings[1] * 4;
    // Returns before the counter moves, so a refused frame leaves no gap in the packet numbers.
    if (!e->open || !y || yLength <= 0 || yLength != expected) return -1;
    const uint32_t n = e->frames++;
    // An interval of 0 or less falls back to 50, which keeps the modulo below from dividing by
    // zero. At 50, frames 0, 50 and 100 are marked as type 1, besides those the caller forces.
    const int32_t gop = e->settings[3] > 0 ? e->settings[3] : 50;
    e->packet.clear();
    // Low half first, so the two calls together give a little-endian u32: frame 65537 is 01 00 01
    // 00.
    put16(e->packet, n & 0xFFFF);
    put16(e->packet, n >> 16);
    put16(e->packet, static_cast<uint32_t>(e->settings[0]));
    put16(e->packet, static_cast<uint32_t>(e->settings[1]));
    // The length check above guarantees these four bytes exist. They bring the packet to 12 bytes:
    // 4 for the number, 4 for the size, 4 for the pixel.
    e->packet.insert(e->packet.end(), y, y + 4);
    *out = e->packet.data();
    *outLength = static_cast<int32_t>(e->packet.size());
    *frameType = (forceKeyFrame != 0 || n % static_cast<uint32_t>(gop) == 0) ? 1 : 0;
    return 0;
}
MEDIABRIDGE_EXPORT int32_t Encoder_EncodeAudio(const uint8_t*, int32_t, uint8_t** out, int32_t* outLength, int64_t) {
    *out = nullptr, *outLength = 0;
    return 0;
}

// A fixed handle with no state behind it; being non-zero is what the two decoder open calls check.
MEDIABRIDGE_EXPORT int64_t Decoder_Create(void) { return 7; }
MEDIABRIDGE_EXPORT void Decoder_Close(int64_t) {}
MEDIABRIDGE_EXPORT uint8_t Decoder_OpenVideo(uint8_t, int32_t format, int64_t h) {
    return h != 0 && (format == 0 || format == 1);
}
MEDIABRIDGE_EXPORT uint8_t Decoder_OpenAudio(int64_t h) { return h != 0; }
MEDIABRIDGE_EXPORT int32_t Decoder_DecodeVideo(const uint8_t*, int32_t, uint8_t** y, int32_t* yLine, uint8_t** u,
                                               int32_t* uLine, uint8_t** v, int32_t* vLine, int32_t* pixelFormat,
                                               int32_t* width, int32_t* height, int64_t) {
    *y = *u = *v = nullptr;
    *yLine = *uLine = *vLine = *pixelFormat = *width = *height = 0;
    // Success with null planes and a zero size: the call worked but gave no picture.
    return 0;
}
MEDIABRIDGE_EXPORT int32_t Decoder_DecodeAudio(const uint8_t*, int32_t, uint8_t** out, int32_t* outLength, int64_t) {
    *out = nullptr, *outLength = 0;
    return 0;
}

MEDIABRIDGE_EXPORT int64_t Player_Create(void*) { return 9; }
MEDIABRIDGE_EXPORT void Player_Close(int64_t) {}
MEDIABRIDGE_EXPORT void Player_SetDecodecMode(int64_t, int32_t, int32_t) {}
// The callback is not kept, so this library never calls back into the binding.
MEDIABRIDGE_EXPORT void Player_SetDataCallback(int64_t, MediabridgeFrameCallback) {}
MEDIABRIDGE_EXPORT void Player_SetStatusCallback(int64_t, MediabridgeStatusCallback) {}
MEDIABRIDGE_EXPORT void Player_SetHWDataCallback(int64_t, int32_t) {}
MEDIABRIDGE_EXPORT void Player_SetHWFailToSoft(int64_t, int32_t) {}
MEDIABRIDGE_EXPORT void Player_SetEnableToYUV420(int64_t) {}
MEDIABRIDGE_EXPORT void Player_SetScaleMode(int64_t, int32_t) {}
MEDIABRIDGE_EXPORT void Player_SetVolume(int64_t, int32_t) {}
MEDIABRIDGE_EXPORT void Player_SetSpeed(float, int64_t) {}
// An empty name cannot be opened, so the tests see the creation wrapper close it.
MEDIABRIDGE_EXPORT int32_t Player_Play(int64_t, const char* url) { return url && *url ? 0 : -1; }
MEDIABRIDGE_EXPORT void Player_Pause(int64_t, uint8_t) {}
MEDIABRIDGE_EXPORT void Player_Restart(int64_t) {}
MEDIABRIDGE_EXPORT void Player_Seek(int64_t, int64_t) {}
MEDIABRIDGE_EXPORT int64_t Player_GetDuration(int64_t h) { return h ? 60000 : 0; }
MEDIABRIDGE_EXPORT int64_t Player_GetPos(int64_t) { return 0; }
MEDIABRIDGE_EXPORT int32_t Player_GetFrameRate(int64_t h) { return h ? 25 : 0; }
MEDIABRIDGE_EXPORT void Player_GetPicSize(int64_t, int32_t* w, int32_t* h) { *w = 0, *h = 0; }
MEDIABRIDGE_EXPORT int32_t Player_GetPlayStatus(void) { return 0; }
