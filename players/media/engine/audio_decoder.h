#pragma once
// TAudioDecoder: the engine's sound. SDL pulls the device stream from its own
// thread; the callback decodes the reader's audio packets there, converts
// them to the device's format (signed 16 bit) with libswresample when they
// differ, keeps what the device did not take yet in a TBuffer and mixes it in
// at the play state's volume. Sound is silent at any speed but normal, and it
// waits for the picture when it runs more than 160 ms ahead of it.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "players/media/engine/audio_part.h"
#include "players/media/engine/byte_buffer.h"
#include "players/media/engine/player_ctrl_param.h"

struct AVCodecContext;
struct AVFrame;
struct SwrContext;

namespace mediaengine {

class TAVF_Reader;

class TAudioDecoder : public IAudioPart {
public:
    static constexpr uint64_t kBufferBytes = 131072;
    static constexpr int32_t kMinSamples = 512;
    // Sound further ahead of the last picture than this waits for it.
    static constexpr int64_t kAheadOfPictureMs = 160;
    static constexpr int32_t kLargestPicture = 4096;
    // A seek waits this long for the device's callback to see it.
    static constexpr int kSeekAcknowledgeWaitMs = 1000;

    explicit TAudioDecoder(TPlayerCtrlParam& ctrl);
    ~TAudioDecoder() override;
    TAudioDecoder(const TAudioDecoder&) = delete;
    TAudioDecoder& operator=(const TAudioDecoder&) = delete;

    // Opens the default output device for the reader's audio stream and the
    // stream's decoder; the device stays paused until Start.
    bool Open(TAVF_Reader* Reader_ti) override;
    bool Start() override;
    void Stop() override;
    void Close() override;

    bool Opened_b8p() const override { return AudioID_u32m >= 2; }
    uint32_t AudioID_u32p() const { return AudioID_u32m; }  // SDL's device id; 0 while closed
    bool Started_b8p() const { return Started_b8m.load(); }
    bool Pausing_b8p() const { return Pausing_b8m.load(); }
    // What the device was opened with (0 while closed).
    int32_t Audio_SampleRate_n32p() const { return Audio_SampleRate_n32m; }
    int32_t Audio_Channels_n32p() const { return Audio_Channels_n32m; }
    int32_t Audio_Samples_n32p() const { return Audio_Samples_n32m; }
    uint64_t Audio_Channel_Layout_n64p() const { return Audio_Channel_Layout_n64m; }
    uint64_t BufferedBytes_u64p() const { return AudioBuffer_tm.DataSize_u64p(); }

    // The device buffer asked for at a sample rate: the largest power of two
    // not above a thirtieth of a second, at least kMinSamples.
    static uint16_t WantedSamples(int32_t frequency);
    // The layout a frame's samples are taken in: its own, the default for its
    // channel count when it names none, and 6.0 for a six-channel frame that
    // names another than the default.
    static uint64_t InputLayout(uint64_t frameLayout, int32_t channels);
    // For the facade: the engine's sound through SDL.
    static AudioPartFactory Factory();

private:
    static void AudioCallback(void* userdata, uint8_t* stream, int len);
    void OnAudio(uint8_t* stream, int len);
    void Fill(uint8_t* stream, int len);
    bool SoundAheadOfPicture() const;
    bool DecodeOneFrame();
    bool TakeFrame(uint8_t* stream, int len);
    bool SetupResampling(const AVFrame* frame);
    void Mix(uint8_t* stream, const uint8_t* data, int len);
    void OnSeeking();
    void PauseDevice(bool pause);
    void FreeConversion();

    std::mutex CS_tm;  // guards the codec, frame, resampler and reader
    TPlayerCtrlParam& CtrlParam_tm;
    std::atomic<TAVF_Reader*> Reader_tm{nullptr};  // read by SDL's thread
    AVCodecContext* Audio_CodecContext_prm = nullptr;
    TBuffer AudioBuffer_tm;
    AVFrame* Audio_Frame_prm = nullptr;
    SwrContext* Audio_SwrContext_prm = nullptr;
    bool AudioResamplingInited_b8m = false;  // the decision is taken once per open
    std::atomic<uint32_t> AudioID_u32m{0};
    int32_t Audio_Bytes_Per_Sec_n32m = 0;
    int32_t Audio_Frame_Size_n32m = 0;
    int32_t Audio_SampleRate_n32m = 0;
    uint64_t Audio_Channel_Layout_n64m = 0;
    int32_t Audio_Channels_n32m = 0;
    int32_t Audio_Samples_n32m = 0;
    uint8_t** Audio_Dst_Data_ppu8m = nullptr;
    int32_t Audio_Dst_Capacity_n32m = 0;  // sample frames the output buffer holds
    int32_t Audio_Dst_LineSize_n32m = 0;
    std::atomic<bool> Started_b8m{false};
    std::atomic<bool> Pausing_b8m{false};
    std::atomic<bool> DoSeeking_b8m{false};
    int64_t dropBeforeMs_ = -1;  // after a seek: sound before its target is not played
};

}  // namespace mediaengine
