/*
 * Splits a media file into a queue of video packets and one of audio packets, with their times in
 * milliseconds, for the decoders to take from. Open picks the streams, and Start runs readPass on
 * a thread that takes up a waiting seek, rests while paused or well supplied, and otherwise reads
 * one packet. Seeks come from other threads through a request counter under CS_Seek_tm, and the
 * read thread alone carries them out. Stop ends that thread before it touches the queues and the
 * demuxer, and Close always stops first.
 */
#include "players/media/engine/av_reader.h"

#include <chrono>

#include "media/shared/player_timing.h"
#include "players/media/engine/ffmpeg_calls.h"
#include "platform/log.h"

namespace mediaengine {
namespace {

const platform::Log& readerLog() {
    static const platform::Log log{"mediaengine"};
    return log;
}

// The FFmpeg functions are reached through pointers that may be unset. Open gives up when this
// check fails, so the code that runs on an open context calls them unchecked; a newly used
// function belongs in this list.
bool readerBound() {
    const auto& f = ff().avFormat;
    const auto& c = ff().avCodec;
    return allBound("media reader",
                    {reinterpret_cast<const void*>(f.avformat_alloc_context_fm),
                     reinterpret_cast<const void*>(f.avformat_open_input_fm),
                     reinterpret_cast<const void*>(f.avformat_find_stream_info_fm),
                     reinterpret_cast<const void*>(f.av_find_best_stream_fm),
                     reinterpret_cast<const void*>(f.avformat_close_input_fm),
                     reinterpret_cast<const void*>(f.avformat_free_context_fm),
                     reinterpret_cast<const void*>(f.av_read_frame_fm),
                     reinterpret_cast<const void*>(f.av_seek_frame_fm),
                     reinterpret_cast<const void*>(f.avio_feof_fm),
                     reinterpret_cast<const void*>(c.av_packet_alloc_fm),
                     reinterpret_cast<const void*>(c.av_packet_unref_fm),
                     reinterpret_cast<const void*>(c.av_packet_free_fm),
                     reinterpret_cast<const void*>(c.av_packet_move_ref_fm)});
}

// Length of one tick in milliseconds: a time base of 1/25 gives 40. A zero denominator gives 0
// instead of a division by zero.
double msPerTick(AVRational base) {
    return base.den ? static_cast<double>(base.num) / base.den * 1000.0 : 0.0;
}

// A missing time stays AV_NOPTS_VALUE, since scaling it would make it look like a real one.
// Fractions are cut off: 3003 ticks of 1/90000 s are 33.37 ms and become 33.
int64_t toMs(int64_t ticks, double msPerTick) {
    return ticks == AV_NOPTS_VALUE ? ticks : static_cast<int64_t>(static_cast<double>(ticks) * msPerTick);
}

}  // namespace

TAVF_Reader::TAVF_Reader(TPlayerCtrlParam& ctrl) : CtrlParam_tm(ctrl) {}

TAVF_Reader::~TAVF_Reader() { Close(); }

bool TAVF_Reader::Open(const char* MediaURL_UTF8_pc8i) {
    std::lock_guard lock(CS_tm);
    if (AVFormatContext_prm || !MediaURL_UTF8_pc8i || !*MediaURL_UTF8_pc8i || !readerBound())
        return false;
    const auto& f = ff().avFormat;
    AVFormatContext* context = f.avformat_alloc_context_fm();
    if (!context)
        return false;
    // Has to be set before the input is opened, as probing starts there.
    context->probesize = kProbeSize;
    // avformat_open_input frees the context itself when it fails.
    if (const int rc = f.avformat_open_input_fm(&context, MediaURL_UTF8_pc8i, nullptr, nullptr); rc < 0) {
        readerLog().warn("media reader: %s does not open: %s", MediaURL_UTF8_pc8i, ffmpegError(rc).c_str());
        return false;
    }
    // The member is set only once the open has succeeded, so a failure above leaves the reader
    // closed. From here on a failure has to go through closeInputLocked.
    AVFormatContext_prm = context;
    if (const int rc = f.avformat_find_stream_info_fm(context, nullptr); rc < 0) {
        readerLog().warn("media reader: %s has no readable streams: %s", MediaURL_UTF8_pc8i,
                         ffmpegError(rc).c_str());
        closeInputLocked();
        return false;
    }
    chooseStreams();
    if (VideoIndex_n32m < 0 && AudioIndex_n32m < 0) {
        readerLog().warn("media reader: %s holds neither a picture nor a sound stream it can play",
                         MediaURL_UTF8_pc8i);
        closeInputLocked();
        return false;
    }
    // FFmpeg gives the duration in microseconds: 5500999 becomes 5500 ms. An unknown duration is
    // negative and is stored as 0.
    TotalTime_n64m = context->duration > 0 ? context->duration / 1000 : 0;
    FrameRate_n32m = mediashared::kDefaultFps;
    if (Video_Streams_prm) {
        const AVRational rate = Video_Streams_prm->avg_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            FrameRate_n32m = mediashared::framesPerSecond(rate.num, rate.den);
    }
    VideoFrameTimes_n32m = mediashared::frameTimeMs(FrameRate_n32m);
    readerLog().info("media reader: %s opened: video stream %d, audio stream %d, %d fps, %lld ms",
                     MediaURL_UTF8_pc8i, VideoIndex_n32m, AudioIndex_n32m, FrameRate_n32m,
                     static_cast<long long>(TotalTime_n64m));
    return true;
}

// A stream counts only when FFmpeg also has a decoder for it; otherwise its index stays -1, which
// the rest of the class reads as "no such stream". Runs once per Open, on fields that
// closeInputLocked or construction left at their defaults.
void TAVF_Reader::chooseStreams() {
    const auto& f = ff().avFormat;
    AVFormatContext* context = AVFormatContext_prm;
    const AVCodec* codec = nullptr;
    int index = f.av_find_best_stream_fm(context, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index >= 0 && codec) {
        VideoIndex_n32m = index;
        Video_Decoder_prm = codec;
        Video_Streams_prm = context->streams[index];
        Video_TimeBase_f64m = msPerTick(Video_Streams_prm->time_base);
    }
    // Without sound output an audio stream would only fill a queue nobody empties.
    if (!ff().sdl2.AudioEnable_b8p())
        return;
    // Cleared so that the video decoder found above cannot pass for an audio one.
    codec = nullptr;
    index = f.av_find_best_stream_fm(context, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index >= 0 && codec) {
        AudioIndex_n32m = index;
        Audio_Decoder_prm = codec;
        Audio_Streams_prm = context->streams[index];
        Audio_TimeBase_f64m = msPerTick(Audio_Streams_prm->time_base);
    }
}

// The caller holds CS_tm and the read thread must not be running. Closing the input frees its
// streams, so the stream pointers are cleared with it. Does no harm when nothing is open.
void TAVF_Reader::closeInputLocked() {
    if (AVFormatContext_prm)
        ff().avFormat.avformat_close_input_fm(&AVFormatContext_prm);
    AVFormatContext_prm = nullptr;
    VideoIndex_n32m = AudioIndex_n32m = -1;
    Video_Decoder_prm = Audio_Decoder_prm = nullptr;
    Video_Streams_prm = Audio_Streams_prm = nullptr;
    Video_TimeBase_f64m = Audio_TimeBase_f64m = 0;
    FrameRate_n32m = mediashared::kDefaultFps;
    VideoFrameTimes_n32m = mediashared::frameTimeMs(FrameRate_n32m);
    TotalTime_n64m = 0;
}

bool TAVF_Reader::Start() {
    std::lock_guard lock(CS_tm);
    if (!AVFormatContext_prm || Thread_Read_tm.Running_b8p())
        return false;
    // Stop frees this packet, so each Start allocates it anew; the reads in between share it.
    if (!readPacket_)
        readPacket_ = ff().avCodec.av_packet_alloc_fm();
    if (!readPacket_)
        return false;
    // The queues must accept packets before the thread starts, or push would free the first ones.
    for (PacketQueue* queue : {&List_VideoPackets_tm, &List_AudioPackets_tm}) {
        std::lock_guard queueLock(queue->lock);
        queue->exists = true;
    }
    Reading_b8m = true;
    Thread_Read_tm.Start("media reader", [this] { readPass(); });
    return true;
}

void TAVF_Reader::Stop() {
    std::lock_guard lock(CS_tm);
    // The thread has to be gone before the steps below, which use the demuxer and readPacket_
    // without a lock against it. readPass does not take CS_tm, which is held here throughout.
    Thread_Read_tm.Terminate();
    Reading_b8m = false;
    Pausing_b8m = false;
    {
        std::lock_guard seekLock(CS_Seek_tm);
        SeekToPos_n64m = -1;
        // Marks the outstanding requests as taken up, so a caller waiting in SetSeekToPos_n64p
        // returns now instead of sitting out its time limit.
        seekTakenUp_ = seekRequests_;
    }
    seekTaken_.notify_all();
    DoSeeking_b8m = false;
    VideoSeeked_b8m = AudioSeeked_b8m = true;
    CanDecode_b8m = false;
    for (PacketQueue* queue : {&List_VideoPackets_tm, &List_AudioPackets_tm}) {
        clear(*queue);
        std::lock_guard queueLock(queue->lock);
        queue->exists = false;
    }
    // Goes back to the beginning, so a Start without a new Open plays from there.
    if (AVFormatContext_prm)
        ff().avFormat.av_seek_frame_fm(AVFormatContext_prm, -1, 0, AVSEEK_FLAG_BACKWARD);
    if (readPacket_)
        ff().avCodec.av_packet_free_fm(&readPacket_);
    ReadCompleted_b8m = false;
}

void TAVF_Reader::Close() {
    std::lock_guard lock(CS_tm);
    // Stop takes CS_tm again while it is held here, so the lock has to be a recursive one.
    Stop();
    closeInputLocked();
    ReadCompleted_b8m = false;
    SeekTarget_n64m = -1;
    // The notifications belong to the parts opened on this input, which register again at the next
    // Open.
    std::lock_guard notifications(notificationLock_);
    OnDoSeeking_ToVideoDecoder = nullptr;
    OnDoSeeking_ToAudioDecoder = nullptr;
    OnDoSeeking_ToVideoRender = nullptr;
}

// The caller owns the packet it gets and releases it with Free_Packet. Null means only that the
// queue is empty now, not that the file has ended.
AVPacket* TAVF_Reader::TakeFirst_VideoPacket() { return takeFirst(List_VideoPackets_tm); }
AVPacket* TAVF_Reader::TakeFirst_AudioPacket() { return takeFirst(List_AudioPackets_tm); }
int32_t TAVF_Reader::PacketCount_Video_n32p() const { return count(List_VideoPackets_tm); }
int32_t TAVF_Reader::PacketCount_Audio_n32p() const { return count(List_AudioPackets_tm); }

void TAVF_Reader::Free_Packet(AVPacket*& packet) {
    if (packet && ff().avCodec.av_packet_free_fm)
        ff().avCodec.av_packet_free_fm(&packet);  // unreferences first
    packet = nullptr;
}

// Leaves the target for the read thread and waits until it is picked up, not until the seek is
// done. A newer target replaces one not yet picked up: with requests 5 and 6 waiting, the next
// pass takes only the target of 6, sets seekTakenUp_ to 6 and releases both callers.
void TAVF_Reader::SetSeekToPos_n64p(int64_t ms) {
    std::unique_lock lock(CS_Seek_tm);
    SeekToPos_n64m = ms;
    // A negative value only withdraws a waiting target; it counts as no request and nobody waits
    // for it.
    if (ms < 0)
        return;
    const uint64_t mine = ++seekRequests_;
    Thread_Read_tm.Wake();
    // Only a running read thread takes requests up; the wait is bounded so
    // that no caller (the player's main thread) ever hangs on a seek.
    seekTaken_.wait_for(lock, std::chrono::milliseconds(kSeekTakeUpWaitMs),
                        [&] { return seekTakenUp_ >= mine || !Thread_Read_tm.Running_b8p(); });
}

int64_t TAVF_Reader::SeekToPos_n64p() const {
    std::lock_guard lock(CS_Seek_tm);
    return SeekToPos_n64m;
}

void TAVF_Reader::SetOnDoSeeking_ToVideoDecoder(SeekNotification notification) {
    std::lock_guard lock(notificationLock_);
    OnDoSeeking_ToVideoDecoder = std::move(notification);
}
void TAVF_Reader::SetOnDoSeeking_ToAudioDecoder(SeekNotification notification) {
    std::lock_guard lock(notificationLock_);
    OnDoSeeking_ToAudioDecoder = std::move(notification);
}
void TAVF_Reader::SetOnDoSeeking_ToVideoRender(SeekNotification notification) {
    std::lock_guard lock(notificationLock_);
    OnDoSeeking_ToVideoRender = std::move(notification);
}

// One turn of the read thread: at most one seek and one packet, so a stop, a pause or a new seek
// is noticed between packets.
void TAVF_Reader::readPass() {
    int64_t target = -1;
    {
        std::lock_guard lock(CS_Seek_tm);
        target = SeekToPos_n64m;
        // Taking the target and clearing it under one lock makes sure each request is carried out
        // once and one that arrives later is kept for the next pass.
        SeekToPos_n64m = -1;
        // Visible before the writer wakes: it may read the target right away.
        if (target >= 0) SeekTarget_n64m = target;
        seekTakenUp_ = seekRequests_;
    }
    seekTaken_.notify_all();
    // A seek is carried out while paused too (the other threads acknowledge
    // before they look at the pause); reading resumes with the play.
    if (target >= 0)
        startSeek(target);
    // Nothing to read for now: queues that hold a second take far longer than
    // a rest to run low, and a seek wakes the thread.
    if (CtrlParam_tm.Paused_b8m) {
        Pausing_b8m = true;
        Thread_Read_tm.Rest();
        return;
    }
    Pausing_b8m = false;
    // Rests when the file is read to its end or the queues are full enough. During a seek the fill
    // is not asked: reading goes on until each stream has delivered its first usable packet.
    if ((target < 0 && ReadCompleted_b8m) || (!DoSeeking_b8m && target < 0 && !readNeeded())) {
        Thread_Read_tm.Rest();
        return;
    }
    readOnePacket();
    // Also runs right after the read that met the end of the file, so a file too short to reach
    // the usual counts still gets decoded.
    if (!CanDecode_b8m)
        updateCanDecode();
}

// Says whether a queue is short of packets, and at other speeds also empties an overfull audio
// queue. At normal speed one short queue is enough to go on, so the other can grow past
// kMaxReadedCount: packets come in file order and cannot be read for one stream alone.
bool TAVF_Reader::readNeeded() {
    bool needed = VideoIndex_n32m >= 0 && count(List_VideoPackets_tm) < kMaxReadedCount;
    if (AudioIndex_n32m < 0)
        return needed;
    if (CtrlParam_tm.PlaySpeed_e8m == kSpeedNormal) {
        needed = needed || count(List_AudioPackets_tm) < kMaxReadedCount;
    } else if (count(List_AudioPackets_tm) > kAudioQueueAtOtherSpeeds) {
        // No sound plays at other speeds; its packets would only hold reading up.
        clear(List_AudioPackets_tm);
    }
    // An audio-only file reads for its sound at whatever speed.
    return needed || (VideoIndex_n32m < 0 && count(List_AudioPackets_tm) < kMaxReadedCount);
}

// Holds the decoders back until there is a small supply. With both streams each needs 4 packets,
// so 10 video and 3 audio are not enough; a single stream needs only 1. The flag is only ever set
// here; startSeek and Stop clear it.
void TAVF_Reader::updateCanDecode() {
    const int32_t video = count(List_VideoPackets_tm), audio = count(List_AudioPackets_tm);
    const bool hasVideo = VideoIndex_n32m >= 0, hasAudio = AudioIndex_n32m >= 0;
    bool enough = false;
    if (hasVideo && hasAudio)
        enough = video >= 4 && audio >= 4;
    else if (hasVideo)
        enough = video >= 1;
    else
        enough = audio >= 1;
    // At the end nothing more comes: what is queued is all there is to decode.
    if (enough || ReadCompleted_b8m)
        CanDecode_b8m = true;
}

// Runs on the read thread. The flags change and the queues are emptied before the parts are
// notified, and the demuxer moves last, so no packet from the new position can be queued among old
// ones.
void TAVF_Reader::startSeek(int64_t targetMs) {
    ++SeekSequence_u64m;
    DoSeeking_b8m = true;
    ReadCompleted_b8m = false;
    CanDecode_b8m = false;
    clear(List_VideoPackets_tm);
    clear(List_AudioPackets_tm);
    // A stream the file does not have counts as arrived at once, or the seek would wait for its
    // packets up to the end of the file.
    VideoSeeked_b8m = VideoIndex_n32m < 0;
    AudioSeeked_b8m = AudioIndex_n32m < 0;
    SeekTarget_n64m = targetMs;
    callNotification(notificationLock_, OnDoSeeking_ToVideoDecoder);
    callNotification(notificationLock_, OnDoSeeking_ToAudioDecoder);
    callNotification(notificationLock_, OnDoSeeking_ToVideoRender);
    // Half a second early, so the sound and the key frame before the target
    // are read in time.
    const int64_t demuxerMs = targetMs > kEarlySeekAboveMs ? targetMs - kEarlySeekMs : targetMs;
    DemuxerSeekMs_n64m = demuxerMs;
    // With stream index -1 the position is in microseconds, so 2000 ms is passed as 2000000. The
    // backward flag asks for a point at or before it.
    if (const int rc = ff().avFormat.av_seek_frame_fm(AVFormatContext_prm, -1, demuxerMs * 1000,
                                                       AVSEEK_FLAG_BACKWARD);
        rc < 0)
        readerLog().warn("media reader: seek to %lld ms failed: %s", static_cast<long long>(demuxerMs),
                         ffmpegError(rc).c_str());
}

// Resets the play times, so that those from before the seek are not compared with the new
// position.
void TAVF_Reader::finishSeek() {
    DoSeeking_b8m = false;
    VideoSeeked_b8m = AudioSeeked_b8m = true;
    CtrlParam_tm.Current_pts_Audio_n64m = -1;
    CtrlParam_tm.Current_pts_Video_n64m = 0;
}

void TAVF_Reader::readOnePacket() {
    AVPacket* packet = readPacket_;
    const int rc = ff().avFormat.av_read_frame_fm(AVFormatContext_prm, packet);
    if (rc < 0) {
        // Some inputs report their end as another error, so the I/O context is asked too; pb can
        // be null for formats that do their own I/O.
        const bool end = rc == AVERROR_EOF ||
                         (AVFormatContext_prm->pb && ff().avFormat.avio_feof_fm(AVFormatContext_prm->pb));
        if (!end)
            readerLog().warnEvery(std::chrono::seconds(5), "media reader: read failed: %s",
                                  ffmpegError(rc).c_str());
        // A read error ends the file as its end does, so that nothing waits for
        // packets that will never come.
        if (DoSeeking_b8m)
            finishSeek();
        ReadCompleted_b8m = true;
        return;
    }
    // Each time stands in for the other when one is missing; if both are, both stay
    // AV_NOPTS_VALUE.
    if (packet->pts == AV_NOPTS_VALUE)
        packet->pts = packet->dts;
    if (packet->dts == AV_NOPTS_VALUE)
        packet->dts = packet->pts;
    queuePacket(packet);
    // The packet just queued may have been the last one the seek was waiting for.
    if (DoSeeking_b8m && VideoSeeked_b8m && AudioSeeked_b8m) {
        finishSeek();
        CtrlParam_tm.RaisePlayStatus(this, kPlayStatusSeekDone);
    }
}

// Passes the packet's data to a queue or drops it. Either way the packet given in is blank on
// return, which lets readOnePacket use the same one for the next read. An absent stream has index
// -1 and matches no packet.
void TAVF_Reader::queuePacket(AVPacket* packet) {
    const auto& c = ff().avCodec;
    const bool seeking = DoSeeking_b8m;
    PacketQueue* queue = nullptr;
    if (packet->stream_index == VideoIndex_n32m) {
        // While seeking, pictures start at a key frame: what came before it
        // cannot be decoded whole.
        if (!seeking || VideoSeeked_b8m || packet->flags == AV_PKT_FLAG_KEY) {
            VideoSeeked_b8m = true;
            packet->pts = toMs(packet->pts, Video_TimeBase_f64m);
            packet->dts = toMs(packet->dts, Video_TimeBase_f64m);
            packet->duration = toMs(packet->duration, Video_TimeBase_f64m);
            queue = &List_VideoPackets_tm;
        }
    } else if (packet->stream_index == AudioIndex_n32m) {
        // Sound has no key frame to wait for, so the first audio packet ends the audio side of a
        // seek.
        AudioSeeked_b8m = true;
        packet->pts = toMs(packet->pts, Audio_TimeBase_f64m);
        packet->dts = toMs(packet->dts, Audio_TimeBase_f64m);
        packet->duration = toMs(packet->duration, Audio_TimeBase_f64m);
        queue = &List_AudioPackets_tm;
    }
    if (!queue) {
        c.av_packet_unref_fm(packet);
        return;
    }
    // The queue needs a packet of its own; the move hands over the data without copying it and
    // leaves the shared packet empty.
    AVPacket* owned = c.av_packet_alloc_fm();
    if (!owned) {
        c.av_packet_unref_fm(packet);
        return;
    }
    c.av_packet_move_ref_fm(owned, packet);
    push(*queue, owned);
}

// Takes over the packet: it is either queued or, when Stop has shut the queue, freed here.
void TAVF_Reader::push(PacketQueue& queue, AVPacket* packet) {
    std::lock_guard lock(queue.lock);
    if (!queue.exists) {
        Free_Packet(packet);
        return;
    }
    queue.packets.push_back(packet);
}

AVPacket* TAVF_Reader::takeFirst(PacketQueue& queue) {
    std::lock_guard lock(queue.lock);
    if (queue.packets.empty())
        return nullptr;
    AVPacket* first = queue.packets.front();
    queue.packets.pop_front();
    return first;
}

// The count holds only for the moment, as a decoder may take a packet right after. The read thread
// alone adds packets, so for it the queue can only have shrunk.
int32_t TAVF_Reader::count(const PacketQueue& queue) {
    std::lock_guard lock(queue.lock);
    return static_cast<int32_t>(queue.packets.size());
}

// Swaps the packets out under the lock and frees them after it, so a decoder asking for a packet
// is not held up by the freeing.
void TAVF_Reader::clear(PacketQueue& queue) {
    std::deque<AVPacket*> dropped;
    {
        std::lock_guard lock(queue.lock);
        dropped.swap(queue.packets);
    }
    for (AVPacket* packet : dropped)
        Free_Packet(packet);
}

// Calls a copy with the lock released, so the notified part may set a notification itself without
// a deadlock and a slow one does not block the setters. The reference must be read only under the
// lock.
void TAVF_Reader::callNotification(std::mutex& lock, const SeekNotification& notification) {
    SeekNotification copy;
    {
        std::lock_guard guard(lock);
        copy = notification;
    }
    if (copy)
        copy();
}

}  // namespace mediaengine
