#pragma once
// The encoder object behind the Encoder_* exports: raw three-plane pictures to
// H.264 or HEVC packets, 16-bit PCM to MP3 packets. One thread per object.
#include "libs/mediabridge/av_owners.h"

#include <cstdint>

namespace mediabridge {

// What the setters store; the next video open reads them.
struct EncoderSettings {
    int32_t outWidth = -1;   // -1: the input's width at open
    int32_t outHeight = -1;  // -1: the input's height at open
    int32_t format = 0;      // 1 HEVC, anything else H.264
    int32_t fps = 25;
    int32_t keyFrameInterval = 50;
    int32_t constantRate = 0;  // no export sets it; kept for the rate rule it selects
    int32_t codeRateUpKbits = 2048;
    int32_t quality = 10;  // only 0..9 take effect
};

// One plane of caller data: tightly packed lines at the input width.
struct PlaneIn {
    const uint8_t* data = nullptr;
    int32_t length = 0;
};

struct EncodedOut {
    uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t frameType = 0;  // 1 key frame, 0 other
};

class Encoder {
public:
    EncoderSettings settings;

    bool openVideo(int32_t width, int32_t height, AVPixelFormat pixelFormat, bool zeroLatency, bool useHardware);
    bool openAudio(int32_t sampleRate, int32_t channels);
    // 0 when a packet came out; negative: FFmpeg's status, -1 not open or no Y data.
    // Each packet ends with an access unit delimiter, so that a decoder fed one
    // packet a call completes its picture in that call.
    int encodeVideo(const PlaneIn (&planes)[3], bool forceKeyFrame, EncodedOut& out);
    // Output length 0 while the codec still collects samples.
    void encodeAudio(const uint8_t* in, int32_t length, EncodedOut& out);

private:
    struct VideoSide {
        CodecContextPtr context;
        FramePtr input;   // only with a scaler: the caller's planes land here first
        FramePtr output;  // what the codec encodes
        PacketPtr packet;
        ScalerPtr scaler;
        int32_t inputHeight = 0;
    };
    struct AudioSide {
        CodecContextPtr context;
        FramePtr frame;
        PacketPtr packet;
    };

    bool configureVideo(AVCodecContext* context, const AVCodec* codec, bool useHardware) const;
    bool allocateVideoFrames(int32_t width, int32_t height, AVPixelFormat pixelFormat);
    void fillAudioFrame(const uint8_t* in, int32_t length);

    VideoSide video_;
    AudioSide audio_;
    bool videoOpen_ = false;
    bool audioOpen_ = false;
    uint64_t frameCounter_ = 0;  // presentation time of the next frame minus 1
    uint64_t refusedFrames_ = 0;
    uint64_t shortPictures_ = 0;  // pictures with a plane shorter than the input size needs
};

}  // namespace mediabridge
