#pragma once
// One FFmpeg video encoder (and one MP3 audio encoder the sender never opens)
// behind a small property set: set the picture size, input pixel format,
// codec, frame rate, key-frame interval and bit-rate ceiling, open, then hand
// it one raw picture per call and get at most one packet back. FFmpeg is
// reached only through the process's bound libraries.
//
//   TAVEncoder e;
//   e.setVideo_Width_n32p(1920); e.setVideo_Height_n32p(1080);
//   e.setVideo_FPS_n32p(15); e.setVideo_IFrameInterval_n32p(30);
//   e.setVideo_BitrateCeiling_n64p(1048576);
//   if (e.Open_Video()) e.Encode_Video(bgra, 1920 * 1080 * 4, nullptr, 0, nullptr, 0, false, out, len, type);
#include <cstdint>
#include <mutex>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace sender {

// FFmpeg 5.1's numbers, as they travel to the receiver and stand in settings.
constexpr int32_t kPixelFormatYuv420p = 0;
constexpr int32_t kPixelFormatBgra = 28;
constexpr int32_t kCodecH264 = 27;
constexpr int32_t kCodecHevc = 173;
constexpr int32_t kCodecMp3 = 86017;

class TAVEncoder {
public:
    TAVEncoder() = default;
    ~TAVEncoder();
    TAVEncoder(const TAVEncoder&) = delete;
    TAVEncoder& operator=(const TAVEncoder&) = delete;

    // Writes are ignored while the video encoder is open.
    void setVideo_Width_n32p(int32_t v);
    void setVideo_Height_n32p(int32_t v);
    void setVideo_PixelFormat_e32p(int32_t v);
    void setVideo_EncodeFormat_e32p(int32_t v);
    void setVideo_Quality_n32p(int32_t v);
    void setVideo_ZeroLatency_b8p(bool v);
    void setVideo_FPS_n32p(int32_t v);
    void setVideo_IFrameInterval_n32p(int32_t v);
    void setVideo_BitrateCeiling_n64p(int64_t v);
    void setVideo_BitrateFix_n64p(int64_t v);
    void setVideo_UseHW_b8p(bool v);
    int32_t Video_Width_n32p() const;
    int32_t Video_Height_n32p() const;
    int32_t Video_EncodeFormat_e32p() const;
    int32_t Video_FPS_n32p() const;
    int32_t Video_IFrameInterval_n32p() const;
    int64_t Video_BitrateCeiling_n64p() const;
    bool Video_Opened_b8p() const;
    uint64_t Video_FrameIndex_u64p() const;
    // The pts of the last picture sent (the first after an open carries 1).
    int64_t Video_Pts_n64p() const;

    // Writes are ignored while the audio encoder is open.
    void setAudio_Sample_n32p(int32_t v);
    void setAudio_Channels_n32p(int32_t v);
    bool Audio_Opened_b8p() const;

    // False when open already, for a size below 8 x 8, a rate or key-frame
    // interval below 1, a codec other than H.264 and HEVC, or when FFmpeg
    // refuses; nothing is kept then.
    bool Open_Video();
    void Close_Video();
    // Planes packed line after line at the input width (BGRA: width x 4 bytes a
    // line); a shorter plane fills only its first lines, a longer one is cut.
    // Returns -1 when not open or without Y data, else FFmpeg's code of the
    // last call (negative: no packet). A packet is borrowed until the next call
    // and ends with an access unit delimiter; frame type 1 marks a key packet.
    int Encode_Video(const uint8_t* YData_pu8i, int32_t YLen_n32i, const uint8_t* UData_pu8i, int32_t ULen_n32i,
                     const uint8_t* VData_pu8i, int32_t VLen_n32i, bool ForceOutKeyFrame_b8i,
                     const uint8_t*& EncodedData_pu8o, int32_t& EncodedDataLen_n32o, int32_t& EncodedFrameType_n32o);

    bool Open_Audio();
    void Close_Audio();
    // Returns FFmpeg's code; "again" and end of stream give no output.
    int Encode_Audio(const uint8_t* InData_pu8i, int32_t InLen_n32i, const uint8_t*& OutData_pu8o,
                     int32_t& Outlen_n32o);

private:
    template <class T>
    void setVideo(T& field, T value);
    bool openVideoLocked();
    void closeVideoLocked();
    bool openAudioLocked();
    void closeAudioLocked();

    mutable std::mutex CS_Video_tm;  // guards every Video_ field
    mutable std::mutex CS_Audio_tm;  // guards every Audio_ field
    bool Video_Opened_b8m = false;
    int32_t Video_Width_n32m = 0;
    int32_t Video_Height_n32m = 0;
    int32_t Video_PixelFormat_e32m = kPixelFormatBgra;
    int32_t Video_EncodeFormat_e32m = kCodecH264;
    int32_t Video_Quality_n32m = 0;
    bool Video_ZeroLatency_b8m = true;
    int32_t Video_FPS_n32m = 0;
    int32_t Video_IFrameInterval_n32m = 0;
    int64_t Video_BitrateCeiling_n64m = 0;
    int64_t Video_BitrateFix_n64m = 0;
    bool Video_UseHW_b8m = false;
    int64_t Video_Pts_n64m = 0;
    uint64_t Video_FrameIndex_u64m = 0;
    AVCodecContext* Video_CodecContext_prm = nullptr;
    AVFrame* Video_InputFrame_prm = nullptr;
    AVFrame* Video_Frame_prm = nullptr;
    AVPacket* Video_Packet_prm = nullptr;
    SwsContext* Video_SWS_prm = nullptr;
    bool Audio_Opened_b8m = false;
    int32_t Audio_Sample_n32m = 0;
    int32_t Audio_Channels_n32m = 0;
    AVCodecContext* Audio_CodecContext_prm = nullptr;
    AVFrame* Audio_Frame_prm = nullptr;
    AVPacket* Audio_Packet_prm = nullptr;
};

}  // namespace sender
