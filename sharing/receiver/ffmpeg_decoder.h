#pragma once
// One sharer's video decoder: H.264 or HEVC through a parser, so the bytes of
// a frame may come in any pieces. Each DecodeVideo call consumes what the
// parser takes and, when a packet completed, gives its last picture; the
// picture stays the decoder's and is valid until the next call or the close.
// An audio side of the same shape exists for completeness; the receiver never
// opens it. FFmpeg is reached only through the process's bound libraries.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

struct AVCodec;
struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;

namespace receiver {

constexpr int32_t kCodecIdH264 = 27;
constexpr int32_t kCodecIdHevc = 173;

class TFFMPEG_Decoder {
public:
    TFFMPEG_Decoder() = default;
    ~TFFMPEG_Decoder();
    TFFMPEG_Decoder(const TFFMPEG_Decoder&) = delete;
    TFFMPEG_Decoder& operator=(const TFFMPEG_Decoder&) = delete;

    // H.264 (27) and HEVC (173) only; UseHW gives false, as no hardware path exists.
    bool Open_Video(int32_t codecId, bool UseHW);
    void Close_Video();
    // Outputs reset first (planes null, line sizes 0, width 0, format -1)
    // unless the decoder is closed; gives the bytes consumed.
    int32_t DecodeVideo(const uint8_t* data, int32_t length, const uint8_t*& YData, int32_t& YLineSize,
                        const uint8_t*& UData, int32_t& ULineSize, const uint8_t*& VData, int32_t& VLineSize,
                        int32_t& format, int32_t& width, int32_t& height);

    bool Open_Audio(int32_t codecId);
    void Close_Audio();
    // Interleaved samples of the last frame the bytes completed; null and 0 otherwise.
    void DecodeAudio(const uint8_t* EncodeData_pu8i, int32_t Size_n32i, const uint8_t*& DecodedData_pu8o,
                     int32_t& DecodedSize_pn32o);

    bool OpenVideo_b8p() const;
    bool OpenAudio_b8p() const;
    bool UseHW_b8p() const { return false; }

private:
    struct Side {
        const AVCodec* codec = nullptr;
        AVCodecContext* context = nullptr;
        AVFrame* frame = nullptr;
        AVPacket* packet = nullptr;
        AVCodecParserContext* parser = nullptr;
        std::vector<uint8_t> input;  // the call's bytes with the padding the parser may read
        bool open = false;
    };
    static bool open(Side& side, int32_t codecId);
    static void close(Side& side);
    // The parse step both sides share: bytes consumed (0 on failure) and
    // whether a packet completed and was sent to the decoder.
    static int32_t parseAndSend(Side& side, const uint8_t* data, int32_t length, int64_t position, bool& sent);

    mutable std::mutex CS_Video_tm;
    mutable std::mutex CS_Audio_tm;
    Side video_;
    Side audio_;
    std::vector<uint8_t> AudioBuffer_pu8m;
};

// A decoded picture as DecodeVideo gives it.
struct RDecodedPicture {
    const uint8_t *YData = nullptr, *UData = nullptr, *VData = nullptr;
    int32_t YLineSize = 0, ULineSize = 0, VLineSize = 0;
    int32_t format = -1, width = 0, height = 0;
};

// Runs DecodeVideo over all of the bytes, behind the consumed count each time,
// and hands each picture to onPicture before the next call reuses it. A call
// may complete a packet whose start code began in the bytes before and consume
// nothing; a few such calls in a row end the loop, so bytes the parser never
// takes cannot hold it.
void decodeAll(TFFMPEG_Decoder& decoder, const uint8_t* data, size_t length,
               const std::function<void(const RDecodedPicture&)>& onPicture);

}  // namespace receiver
