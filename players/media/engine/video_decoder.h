#pragma once
// TVideoDecoder: decodes the reader's video packets on its own thread into a
// fixed pool of frame holders that circulate between the pool, the queue of
// decoded frames and the renderer. Nothing is allocated while playing: the
// pool is filled at Start and decoding waits while a second of frames waits.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "players/media/engine/engine_thread.h"
#include "players/media/engine/frame_info.h"
#include "players/media/engine/player_ctrl_param.h"
#include "players/media/engine/seek_ack.h"

struct AVCodecContext;
struct AVBufferRef;
struct AVPacket;

namespace mediaengine {

class TAVF_Reader;

class TVideoDecoder {
public:
    static constexpr int32_t kExtraHolders = 3;  // beyond the stream's B-frame depth

    explicit TVideoDecoder(TPlayerCtrlParam& ctrl);
    ~TVideoDecoder();
    TVideoDecoder(const TVideoDecoder&) = delete;
    TVideoDecoder& operator=(const TVideoDecoder&) = delete;

    bool Open(TAVF_Reader* reader);
    bool Start();
    void Stop();
    void Close();

    // The oldest decoded frame, nullptr when none (or closed). The caller
    // gives it back with Free_Frame.
    TFrameInfo* TakeFirst_Frame();
    void Free_Frame(TFrameInfo* frame);

    bool Opened_b8p() const { return CodecContext_prm != nullptr; }
    bool Started_b8p() const { return Started_b8m.load(); }
    bool Pausing_b8p() const { return Pausing_b8m.load(); }
    bool DoSeeking_b8p() const { return seekAck_.DoSeeking_b8p(); }
    AVCodecContext* CodecContext_prp() const { return CodecContext_prm; }
    TAVF_Reader* Reader_prp() const { return Reader_tm; }
    // The holders made at Start, and where they are now.
    int32_t PoolSize_n32p() const;
    int32_t IdleCount_n32p() const;
    int32_t DecodedCount_n32p() const;
    // The decoder has given up its last picture of the file.
    bool Drained_b8p() const { return drained_.load(); }

private:
    bool openCodec(TAVF_Reader* reader);
    void decodePass();
    bool receiveInto(TFrameInfo& holder);  // true: a frame to show came out
    bool sendNextPacket();
    void onSeek();
    void returnAllLocked();
    TFrameInfo* takeIdle();

    std::recursive_mutex CS_tm;  // Open, Close, Start, Stop
    mutable std::mutex CS_Frame_tm;  // guards the holder lists below
    std::vector<std::unique_ptr<TFrameInfo>> holders_;
    std::deque<TFrameInfo*> List_IdleFrames_tm;
    std::deque<TFrameInfo*> List_VideoFrames_tm;
    TFrameInfo* CurrentFrame_tm = nullptr;  // decode thread (or a seek under CS_Frame_tm)
    TPlayerCtrlParam& CtrlParam_tm;
    TAVF_Reader* Reader_tm = nullptr;
    AVCodecContext* CodecContext_prm = nullptr;
    AVBufferRef* hwDevice_ = nullptr;
    AVPacket* pending_ = nullptr;  // a packet the codec could not take yet
    std::atomic<bool> Pausing_b8m{false};
    std::atomic<bool> Started_b8m{false};
    std::atomic<bool> drained_{false};
    bool drainSent_ = false;
    int64_t showFromMs_ = -1;  // after a seek: frames before the target are not shown
    TSeekAck seekAck_;
    TEngineThread Thread_Decode_tm;
};

}  // namespace mediaengine
