#pragma once
// TAVF_Reader: opens a media file with FFmpeg's demuxer, picks one video and
// one audio stream and runs the read thread that fills a packet queue per
// stream, with times in ms, reading no further ahead than the decoders need.
// Seeks are a hand-shake on the read thread: the reader raises its seeking
// mark, calls each part's seek notification (which returns once that part's
// thread has acknowledged and flushed) and then moves the demuxer.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "players/media/engine/engine_thread.h"
#include "players/media/engine/player_ctrl_param.h"

struct AVCodec;
struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace mediaengine {

class TAVF_Reader {
public:
    static constexpr int64_t kProbeSize = 0xA00000;          // 10 MiB
    static constexpr int32_t kMaxReadedCount = 30;           // packets per queue
    static constexpr int32_t kAudioQueueAtOtherSpeeds = 5;   // emptied above this
    static constexpr int64_t kEarlySeekAboveMs = 1000;
    static constexpr int64_t kEarlySeekMs = 500;
    // A seek writer waits this long for the read thread to take its request up.
    static constexpr int kSeekTakeUpWaitMs = 1000;

    using SeekNotification = std::function<void()>;

    explicit TAVF_Reader(TPlayerCtrlParam& ctrl);
    ~TAVF_Reader();
    TAVF_Reader(const TAVF_Reader&) = delete;
    TAVF_Reader& operator=(const TAVF_Reader&) = delete;

    bool Open(const char* MediaURL_UTF8_pc8i);
    bool Start();
    void Stop();
    void Close();

    // The head of a queue, owned by the caller, who frees it with Free_Packet.
    AVPacket* TakeFirst_VideoPacket();
    AVPacket* TakeFirst_AudioPacket();
    static void Free_Packet(AVPacket*& packet);
    int32_t PacketCount_Video_n32p() const;
    int32_t PacketCount_Audio_n32p() const;

    // A seek to ms (ignored below 0). A later request replaces one not yet
    // taken up; the caller waits at most kSeekTakeUpWaitMs for the take-up,
    // also while paused (the seek is carried out then and plays on resume).
    void SetSeekToPos_n64p(int64_t ms);
    int64_t SeekToPos_n64p() const;
    // The target of the latest seek in ms (-1 before any): what the decoders
    // show and sound from after a seek.
    int64_t SeekTarget_n64p() const { return SeekTarget_n64m.load(); }
    // Where the latest seek put the demuxer, in ms (-1 before any).
    int64_t DemuxerSeekMs_n64p() const { return DemuxerSeekMs_n64m.load(); }

    // Set by the parts when they open; called on the read thread during a seek.
    void SetOnDoSeeking_ToVideoDecoder(SeekNotification notification);
    void SetOnDoSeeking_ToAudioDecoder(SeekNotification notification);
    void SetOnDoSeeking_ToVideoRender(SeekNotification notification);

    bool Opened_b8p() const { return AVFormatContext_prm != nullptr; }
    bool Reading_b8p() const { return Reading_b8m.load(); }
    bool Pausing_b8p() const { return Pausing_b8m.load(); }
    bool DoSeeking_b8p() const { return DoSeeking_b8m.load(); }
    // Counts the seeks begun; raised before DoSeeking_b8p, so a part that sees
    // the reader seeking and then reads it acknowledges that very seek.
    uint64_t SeekSequence_u64p() const { return SeekSequence_u64m.load(); }
    bool CanDecode_b8p() const { return CanDecode_b8m.load(); }
    bool ReadCompleted_b8p() const { return ReadCompleted_b8m.load(); }
    bool VideoSeeked_b8p() const { return VideoSeeked_b8m.load(); }
    bool AudioSeeked_b8p() const { return AudioSeeked_b8m.load(); }
    int32_t VideoIndex_n32p() const { return VideoIndex_n32m; }
    int32_t AudioIndex_n32p() const { return AudioIndex_n32m; }
    AVStream* Video_Streams_prp() const { return Video_Streams_prm; }
    AVStream* Audio_Streams_prp() const { return Audio_Streams_prm; }
    const AVCodec* Video_Decoder_prp() const { return Video_Decoder_prm; }
    const AVCodec* Audio_Decoder_prp() const { return Audio_Decoder_prm; }
    double Video_TimeBase_f64p() const { return Video_TimeBase_f64m; }  // ms per tick
    double Audio_TimeBase_f64p() const { return Audio_TimeBase_f64m; }
    int32_t FrameRate_n32p() const { return FrameRate_n32m; }
    int32_t VideoFrameTimes_n32p() const { return VideoFrameTimes_n32m; }
    int64_t TotalTime_n64p() const { return TotalTime_n64m; }
    int32_t MaxReadedCount_VideoPkt_n32p() const { return kMaxReadedCount; }
    int32_t MaxReadedCount_AudioPkt_n32p() const { return kMaxReadedCount; }
    TPlayerCtrlParam& CtrlParam() const { return CtrlParam_tm; }

private:
    struct PacketQueue {
        mutable std::mutex lock;  // guards packets and exists
        std::deque<AVPacket*> packets;
        bool exists = false;
    };

    void chooseStreams();
    void closeInputLocked();
    void readPass();
    bool readNeeded();
    void startSeek(int64_t targetMs);
    void finishSeek();
    void readOnePacket();
    void queuePacket(AVPacket* packet);
    void updateCanDecode();
    static void push(PacketQueue& queue, AVPacket* packet);
    static AVPacket* takeFirst(PacketQueue& queue);
    static int32_t count(const PacketQueue& queue);
    static void clear(PacketQueue& queue);
    static void callNotification(std::mutex& lock, const SeekNotification& notification);

    std::recursive_mutex CS_tm;  // Open, Start, Stop, Close
    PacketQueue List_VideoPackets_tm;
    PacketQueue List_AudioPackets_tm;
    mutable std::mutex CS_Seek_tm;  // guards SeekToPos_n64m and the request counts
    std::condition_variable seekTaken_;
    int64_t SeekToPos_n64m = -1;
    uint64_t seekRequests_ = 0;
    uint64_t seekTakenUp_ = 0;
    TPlayerCtrlParam& CtrlParam_tm;
    TEngineThread Thread_Read_tm;
    AVFormatContext* AVFormatContext_prm = nullptr;
    int32_t VideoIndex_n32m = -1;
    const AVCodec* Video_Decoder_prm = nullptr;
    AVStream* Video_Streams_prm = nullptr;
    int32_t AudioIndex_n32m = -1;
    const AVCodec* Audio_Decoder_prm = nullptr;
    AVStream* Audio_Streams_prm = nullptr;
    std::atomic<bool> Pausing_b8m{false};
    std::atomic<bool> DoSeeking_b8m{false};
    std::atomic<uint64_t> SeekSequence_u64m{0};
    std::atomic<bool> VideoSeeked_b8m{true};
    std::atomic<bool> AudioSeeked_b8m{true};
    std::atomic<bool> ReadCompleted_b8m{false};
    std::atomic<bool> CanDecode_b8m{false};
    std::atomic<bool> Reading_b8m{false};
    std::atomic<int64_t> SeekTarget_n64m{-1};
    std::atomic<int64_t> DemuxerSeekMs_n64m{-1};
    int32_t FrameRate_n32m = 25;
    int32_t VideoFrameTimes_n32m = 40;
    int64_t TotalTime_n64m = 0;
    double Video_TimeBase_f64m = 0;
    double Audio_TimeBase_f64m = 0;
    AVPacket* readPacket_ = nullptr;  // read thread only
    std::mutex notificationLock_;     // guards the three notifications
    SeekNotification OnDoSeeking_ToVideoDecoder;
    SeekNotification OnDoSeeking_ToAudioDecoder;
    SeekNotification OnDoSeeking_ToVideoRender;
};

}  // namespace mediaengine
