#pragma once
// The decoder object behind the Decoder_* exports: H.264 or HEVC elementary
// streams and MP3 in buffers of any cut. Pictures are handed out in place and
// stay valid until the next decode call or the close. One thread per object.
#include "libs/mediabridge/av_owners.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace mediabridge {

struct DecodedPicture {
    uint8_t* planes[3] = {};
    int32_t lineSizes[3] = {};
    int32_t pixelFormat = 0;
    int32_t width = 0;  // above 0 exactly when a picture came out
    int32_t height = 0;
};

struct DecodedAudio {
    uint8_t* data = nullptr;  // interleaved samples of the call's last frame
    int32_t length = 0;
};

class Decoder {
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder();

    bool openVideo(bool useHardware, int32_t format);  // 0 H.264, 1 HEVC
    bool openAudio();
    // 0 or FFmpeg's status of the last step (try-again after a normal decode).
    int decodeVideo(const uint8_t* in, int32_t length, DecodedPicture& out);
    int decodeAudio(const uint8_t* in, int32_t length, DecodedAudio& out);

private:
    struct Side {
        CodecContextPtr context;
        ParserPtr parser;
        PacketPtr packet;
        FramePtr received;  // each receive clears it, so kept pictures move out
        bool open = false;
    };
    using FrameSink = std::function<int(AVFrame*)>;

    static bool openSide(Side& side, const AVCodec* codec);
    int feed(Side& side, const uint8_t* in, int32_t length, const FrameSink& sink);
    bool attachHardware(AVCodecContext* context, const AVCodec* codec);
    int keepPicture(AVFrame* frame, DecodedPicture& out);
    int interleave(const AVFrame* frame, DecodedAudio& out);

    Side video_;
    Side audio_;
    FramePtr picture_;  // the picture handed out last
    AVBufferRef* hardwareDevice_ = nullptr;
    AVPixelFormat hardwareFormat_ = AV_PIX_FMT_NONE;
    bool hardware_ = false;
    std::vector<uint8_t> interleaved_;
    std::vector<uint8_t> padded_;  // the caller's buffer with the room parsers read past its end
    uint64_t badPackets_ = 0;
};

}  // namespace mediabridge
