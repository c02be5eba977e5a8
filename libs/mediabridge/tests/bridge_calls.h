#pragma once
// The tests' side of the encoder and decoder exports: open, feed, collect.
#include "libs/mediabridge/mediabridge.h"
#include "libs/mediabridge/tests/media_fixtures.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <optional>
#include <vector>

namespace mediatest {

constexpr int kH264 = 0;
constexpr int kHevc = 1;

struct EncoderSetup {
    int format = kH264;
    int width = 320;
    int height = 240;
    int outWidth = -1;
    int outHeight = -1;
    int quality = 10;
    int keyFrameInterval = 50;
    int codeRateUpKbits = 2048;
    bool zeroLatency = true;
    int pixelFormat = AV_PIX_FMT_BGRA;  // of the input
};

// An open encoder of the setup's input format, or 0.
inline int64_t openEncoder(const EncoderSetup& s) {
    const int64_t h = Encoder_Create();
    if (s.outWidth != -1 || s.outHeight != -1) Encoder_SetOutSize(s.outWidth, s.outHeight, h);
    Encoder_SetIFrameInterval(s.keyFrameInterval, h);
    Encoder_SetEncodeFormat(s.format, h);
    Encoder_SetCodeRateUp(s.codeRateUpKbits, h);
    Encoder_SetQuality(s.quality, h);
    if (!Encoder_OpenVideo(s.width, s.height, s.pixelFormat, s.zeroLatency, 0, h)) {
        Encoder_Close(h);
        return 0;
    }
    return h;
}

// An open BGRA encoder, or 0.
inline int64_t openBgraEncoder(EncoderSetup s) {
    s.pixelFormat = AV_PIX_FMT_BGRA;
    return openEncoder(s);
}

struct EncodedFrame {
    int status = 0;
    int32_t frameType = -1;
    std::vector<uint8_t> bytes;
};

// Each plane exactly as long as its vector (an empty one goes as null, 0).
inline EncodedFrame encodePlanes(int64_t h, const std::vector<uint8_t> (&planes)[3], bool forceKeyFrame = false) {
    uint8_t* out = nullptr;
    int32_t length = -1;
    EncodedFrame e;
    const auto data = [&](int i) { return planes[i].empty() ? nullptr : planes[i].data(); };
    e.status = Encoder_EncodeVideo(data(0), int32_t(planes[0].size()), data(1), int32_t(planes[1].size()), data(2),
                                   int32_t(planes[2].size()), &out, &length, &e.frameType, forceKeyFrame, h);
    if (e.status == 0 && out && length > 0) e.bytes.assign(out, out + length);
    return e;
}

inline EncodedFrame encodeBgra(int64_t h, const std::vector<uint8_t>& bgra, bool forceKeyFrame = false) {
    return encodePlanes(h, {bgra, {}, {}}, forceKeyFrame);
}

// count pictures of the moving test sequence, one packet each (zero latency).
inline std::vector<EncodedFrame> encodeSequence(const EncoderSetup& s, int count) {
    std::vector<EncodedFrame> frames;
    const int64_t h = openBgraEncoder(s);
    if (!h) return frames;
    for (int i = 0; i < count; ++i) frames.push_back(encodeBgra(h, bgraPicture(s.width, s.height, i)));
    Encoder_Close(h);
    return frames;
}

struct Decoded {
    int status = 0;
    int32_t pixelFormat = -1;
    std::optional<Yuv> picture;  // set when the width output was above 0
};

class VideoDecoder {
public:
    explicit VideoDecoder(int format, bool useHardware = false) : handle_(Decoder_Create()) {
        opened_ = Decoder_OpenVideo(useHardware, format, handle_);
    }
    ~VideoDecoder() { Decoder_Close(handle_); }
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    bool opened() const { return opened_; }
    int64_t handle() const { return handle_; }

    Decoded decode(const std::vector<uint8_t>& bytes) {
        uint8_t* planes[3] = {};
        int32_t lines[3] = {};
        int32_t width = 0, height = 0;
        Decoded d;
        d.status = Decoder_DecodeVideo(bytes.data(), int32_t(bytes.size()), &planes[0], &lines[0], &planes[1],
                                       &lines[1], &planes[2], &lines[2], &d.pixelFormat, &width, &height, handle_);
        // Other formats (NV12 from a hardware decoder) keep only their size.
        if (width > 0)
            d.picture = d.pixelFormat == AV_PIX_FMT_YUV420P ? copyYuv(planes, lines, width, height)
                                                           : Yuv{width, height, {}};
        return d;
    }

private:
    int64_t handle_;
    bool opened_ = false;
};

// A packet without the delimiter the encoder ends it with: an access unit
// that nothing ends yet, as a stream cut right after a picture's last byte.
inline std::vector<uint8_t> withoutUnitEnd(std::vector<uint8_t> bytes, bool hevc) {
    const auto end = accessUnitDelimiter(hevc);
    if (bytes.size() >= end.size() && std::equal(end.begin(), end.end(), bytes.end() - long(end.size())))
        bytes.resize(bytes.size() - end.size());
    return bytes;
}

inline std::vector<uint8_t> joined(const std::vector<EncodedFrame>& frames) {
    std::vector<uint8_t> all;
    for (const auto& f : frames) all.insert(all.end(), f.bytes.begin(), f.bytes.end());
    return all;
}

}  // namespace mediatest
