/*
 * Opens a URL through FFmpeg, sets up the decoders, the sound device and the frame slots, runs
 * three threads over them and takes it all down again. play does this under controlMutex_ in one
 * pass, openInput first and startThreads last, and a failed open gives back what it made through
 * closeAudio and freeMedia. close takes the same mutex, raises quit_ and joins the threads before
 * it frees the media objects those threads work on. The small controls (speed, pause, seek) only
 * store values for the threads to pick up, so they don't take that mutex.
 */
#include "libs/mediabridge/player.h"

#include <pthread.h>

#include <chrono>

#include "libs/mediabridge/player_log.h"
#include "media/shared/player_timing.h"

extern "C" {
#include <SDL2/SDL.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace mediabridge {
namespace {

// 10 * 1024 * 1024 bytes, the most FFmpeg may read while it works out the streams.
constexpr int kProbeSizeBytes = 10485760;
// Opening a network stream may hang on an unanswering peer.
constexpr int64_t kOpenTimeoutMs = 15000;

// The thread stores its own id before body runs, so onPlayerThread already answers correctly in
// the first callback. id is held by reference and must outlive the thread; the ids are Player
// members and stopThreads joins before they go.
template <class Body>
std::thread startNamed(const char* name, std::atomic<std::thread::id>& id, Body body) {
    return std::thread([name, &id, body] {
        id = std::this_thread::get_id();
        pthread_setname_np(pthread_self(), name);
        body();
    });
}

}  // namespace

Player::Player(void* userData) : userData_(userData) {
    sdlAudioReady_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!sdlAudioReady_) playerLog().error("SDL audio cannot start: %s", SDL_GetError());
}

Player::~Player() {
    // close comes first: it ends the threads and the sound device, which use the layouts and SDL's
    // audio subsystem released below.
    close();
    av_channel_layout_uninit(&deviceLayout_);
    av_channel_layout_uninit(&sourceLayout_);
    if (sdlAudioReady_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int64_t Player::nowMs() {
    using namespace std::chrono;
    // A steady clock, so setting the system time does not move deadlines or picture times. Only
    // differences between two values mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Player::setDecodeMode(bool useHardware, int32_t window) {
    useHardware_ = useHardware;
    window_ = window;
}

void Player::setSpeed(float speed) {
    // A speed without an interval changes nothing: speed_ and frameIntervalMs_ keep their earlier,
    // matching values.
    const auto interval = mediashared::frameIntervalForSpeed(baseIntervalMs_, speed);
    if (!interval) {
        playerLog().warn("speed %g ignored", static_cast<double>(speed));
        return;
    }
    speed_ = speed;
    frameIntervalMs_ = *interval;
}

int32_t Player::play(const char* url) {
    // Checked before the lock as well, because close holds controlMutex_ while it joins the
    // threads and opened_ stays true until it ends. A play from a callback then returns here
    // instead of waiting for a lock whose holder waits for it.
    if (opened_) return kPlayAlreadyOpen;
    std::lock_guard lock(controlMutex_);
    if (opened_) return kPlayAlreadyOpen;
    // useHardware_ starts as true, so this is what lets a player without a window open in software
    // even when the fall-back was not allowed.
    if (window_ == 0) useHardware_ = false;
    const int32_t result = openInput(url);
    if (result != kPlayStarted) {
        closeAudio();
        freeMedia();
        return result;
    }
    // FFmpeg counts the duration in microseconds: 12500000 becomes 12500 ms. A stream of unknown
    // length keeps 0, and seek then refuses every position.
    if (format_->duration > 0) durationMs_ = format_->duration / 1000;
    const AVRational rate = format_->streams[videoStream_]->avg_frame_rate;
    fps_ = mediashared::framesPerSecond(rate.num, rate.den);
    // Whole milliseconds: 25 fps gives 40, 30 fps gives 33. A speed set before play is applied to
    // this file's interval on the next line.
    baseIntervalMs_ = 1000 / fps_;
    frameIntervalMs_ = mediashared::frameIntervalForSpeed(baseIntervalMs_, speed_).value_or(baseIntervalMs_);
    playStartMs_ = nowMs();
    lastPresentMs_ = -1;
    positionMs_ = 0;
    paused_ = false;
    startThreads();
    // Set last, so picSize and enableToYuv420 do nothing while a file is still being opened.
    opened_ = true;
    playerLog().info("playing %s: %dx%d, %d fps, %lld ms, %s", url, videoWidth_.load(), videoHeight_.load(), fps_.load(),
                     static_cast<long long>(durationMs_.load()), audioDevice_ ? "with sound" : "without sound");
    return kPlayStarted;
}

int32_t Player::openInput(const char* url) {
    if (!url) return kPlayCannotOpen;
    // A previous close leaves quit_ true, and interruptCallback would then abort this open at
    // once.
    quit_ = false;
    // Allocated by hand because the probe size and the interrupt callback must be in place before
    // avformat_open_input starts to read.
    format_ = avformat_alloc_context();
    if (!format_) return kPlayCannotOpen;
    format_->probesize = kProbeSizeBytes;
    format_->interrupt_callback = {&Player::interruptCallback, this};
    // One deadline for both the open and the search for stream information, not 15 seconds for
    // each.
    openDeadlineMs_ = nowMs() + kOpenTimeoutMs;
    if (const int rc = avformat_open_input(&format_, url, nullptr, nullptr); rc < 0) {
        playerLog().warn("cannot open %s: %s", url, ffmpegErrorText(rc).c_str());
        format_ = nullptr;  // freed by the failed open
        return kPlayCannotOpen;
    }
    if (const int rc = avformat_find_stream_info(format_, nullptr); rc < 0) {
        playerLog().warn("%s: no stream information: %s", url, ffmpegErrorText(rc).c_str());
        return kPlayNoStreamInfo;
    }
    // 0 switches the deadline off. Left set, it would abort reads during playback once the 15
    // seconds had passed.
    openDeadlineMs_ = 0;
    videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream_ < 0 || !openVideoDecoder()) {
        playerLog().warn("%s: no video stream that can be decoded", url);
        return kPlayNoVideo;
    }
    audioFrame_ = av_frame_alloc();
    readPacket_ = av_packet_alloc();
    if (!audioFrame_ || !readPacket_) return kPlayCannotOpen;
    audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
    if (audioStream_ >= 0) {
        const AVCodecParameters* par = format_->streams[audioStream_]->codecpar;
        // Sound is optional: when the device or the decoder fails, both are dropped and play goes
        // on with pictures only.
        if (!openAudioDevice(par->ch_layout.nb_channels, par->sample_rate) || !openAudioDecoder()) {
            closeAudio();
            audioStream_ = -1;
        }
    }
    return kPlayStarted;
}

// Hardware decoding (and drawing into the window) does not exist on this
// platform, so asking for it is answered like a machine whose hardware cannot
// be set up: software when the caller allows the fall-back, else no video.
bool Player::useHardwareFor(int codecId) {
    // True means "go on and open the software decoder", not that hardware is used. The codec only
    // changes the log text.
    if (!useHardware_) return true;
    const bool hardwareCodec = codecId == AV_CODEC_ID_H264 || codecId == AV_CODEC_ID_HEVC;
    if (hwFailToSoft_) {
        useHardware_ = false;
        playerLog().info("no hardware decoding here: %s in software",
                         hardwareCodec ? "decoding" : "codec not for hardware, decoding");
        return true;
    }
    playerLog().warn("hardware decoding asked for without the fall-back to software, and none is here");
    return false;
}

bool Player::openVideoDecoder() {
    std::lock_guard lock(videoCodecMutex_);
    avcodec_free_context(&videoCodec_);
    const AVStream* stream = format_->streams[videoStream_];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec || !useHardwareFor(codec->id)) return false;
    videoCodec_ = avcodec_alloc_context3(codec);
    if (!videoCodec_ || avcodec_parameters_to_context(videoCodec_, stream->codecpar) < 0) return false;
    // 0 lets FFmpeg choose the number of decoding threads.
    videoCodec_->thread_count = 0;
    videoCodec_->pkt_timebase = stream->time_base;
    if (const int rc = avcodec_open2(videoCodec_, codec, nullptr); rc < 0) {
        playerLog().warn("video decoder %s cannot open: %s", codec->name, ffmpegErrorText(rc).c_str());
        return false;
    }
    videoFormat_ = videoCodec_->pix_fmt;
    videoWidth_ = videoCodec_->width;
    videoHeight_ = videoCodec_->height;
    // startThreads makes this many frame slots: 0 B frames give 2, 2 give 4, and a negative count
    // is taken as 0.
    queueDepth_ = static_cast<size_t>(std::max(0, videoCodec_->max_b_frames)) + 2;
    return true;
}

bool Player::openAudioDecoder() {
    std::lock_guard lock(audioCodecMutex_);
    const AVStream* stream = format_->streams[audioStream_];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return false;
    audioCodec_ = avcodec_alloc_context3(codec);
    if (!audioCodec_ || avcodec_parameters_to_context(audioCodec_, stream->codecpar) < 0) return false;
    audioCodec_->pkt_timebase = stream->time_base;
    if (const int rc = avcodec_open2(audioCodec_, codec, nullptr); rc < 0) {
        playerLog().warn("audio decoder %s cannot open: %s", codec->name, ffmpegErrorText(rc).c_str());
        return false;
    }
    return true;
}

void Player::startThreads() {
    // Slots and flags are set before the first thread starts, so no thread sees the vector being
    // resized or a flag left from the last file.
    slots_.resize(queueDepth_);
    for (FrameSlot& slot : slots_) slot.frame = av_frame_alloc();
    endOfStream_ = false;
    endReported_ = false;
    decoderFlushed_ = false;
    videoFinished_ = false;
    audioStarted_ = false;
    reader_ = startNamed("mb-reader", readerId_, [this] { readerLoop(); });
    decoder_ = startNamed("mb-video", decoderId_, [this] { decodeLoop(); });
    presenter_ = startNamed("mb-present", presenterId_, [this] { presenterLoop(); });
}

// A thread that is not running has the default id, which no running thread shares, so the answer
// is false before play and after close.
bool Player::onPlayerThread() const {
    const auto self = std::this_thread::get_id();
    return self == readerId_.load() || self == decoderId_.load() || self == presenterId_.load();
}

int Player::interruptCallback(void* opaque) {
    const auto* player = static_cast<const Player*>(opaque);
    const int64_t deadline = player->openDeadlineMs_;
    // FFmpeg asks this while it blocks on input, and 1 makes it give up. That is how a reader
    // stuck in the network notices quit_ and lets close finish its join.
    return player->quit_ || (deadline > 0 && nowMs() > deadline) ? 1 : 0;
}

void Player::pause(bool pause) {
    if (pause) {
        paused_ = true;
        pauseMs_ = nowMs();
        pauseAudioDevice(true);
        return;
    }
    paused_ = false;
    // Until the first picture has shown, the device stays paused and resuming must not start it
    // early.
    if (audioStarted_) pauseAudioDevice(false);
}

void Player::restart() {
    // Moves the start by the length of the pause. Started at 1000, paused at 5000 and resumed at
    // 8000, the start becomes 4000, so 4000 ms have elapsed, as when it was paused.
    if (paused_) playStartMs_ += nowMs() - pauseMs_;
    paused_ = false;
    if (audioStarted_) pauseAudioDevice(false);
}

void Player::seek(int64_t positionMs) {
    std::lock_guard lock(seekMutex_);
    // With a duration of 10000 ms, 9999 is accepted and 10000 is ignored. A newer request
    // overwrites one that has not been taken up yet.
    if (positionMs < 0 || positionMs >= durationMs_) return;
    seekRequestMs_ = positionMs;
}

void Player::picSize(int32_t* width, int32_t* height) const {
    if (!opened_) return;
    *width = videoWidth_;
    *height = videoHeight_;
}

void Player::enableToYuv420() {
    if (!opened_ || useHardware_) return;
    if (videoFormat_ == AV_PIX_FMT_YUV420P || videoFormat_ == AV_PIX_FMT_NONE) return;
    std::lock_guard lock(converterMutex_);
    // A repeated call keeps the converter already there. freeMedia drops it, so each newly played
    // file needs its own call.
    if (converter_) return;
    const int width = videoWidth_;
    const int height = videoHeight_;
    converter_ = sws_getContext(width, height, videoFormat_, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                nullptr, nullptr, nullptr);
    converted_ = av_frame_alloc();
    if (converted_) {
        converted_->format = AV_PIX_FMT_YUV420P;
        converted_->width = width;
        converted_->height = height;
    }
    // A failure in any step undoes all of them, so converter_ and converted_ are either both set
    // or both null.
    if (!converter_ || !converted_ || av_frame_get_buffer(converted_, 32) < 0) {
        playerLog().error("no converter from %s to yuv420p", av_get_pix_fmt_name(videoFormat_));
        sws_freeContext(converter_);
        converter_ = nullptr;
        av_frame_free(&converted_);
    }
}

void Player::close() {
    std::lock_guard lock(controlMutex_);
    // quit_ has to be raised before the join, since the threads end by seeing it. Calling close
    // again, as the destructor does, finds nothing left to join or free.
    quit_ = true;
    paused_ = true;
    pauseAudioDevice(true);
    stopThreads();
    closeAudio();
    freeMedia();
    opened_ = false;
}

void Player::stopThreads() {
    for (std::thread* thread : {&reader_, &decoder_, &presenter_})
        if (thread->joinable()) thread->join();
    // The system may give an ended thread's id to a new one, and a stale id would make
    // onPlayerThread true on a stranger's thread.
    readerId_ = decoderId_ = presenterId_ = std::thread::id{};
}

void Player::freeMedia() {
    {
        std::lock_guard lock(converterMutex_);
        sws_freeContext(converter_);
        converter_ = nullptr;
        av_frame_free(&converted_);
    }
    // Runs only with the threads joined and the device closed, or before any thread was started.
    // Members a failed open never reached are still null, which the free calls accept.
    for (FrameSlot& slot : slots_) av_frame_free(&slot.frame);
    slots_.clear();
    videoQueue_.clear();
    audioQueue_.clear();
    pcm_.clear();
    avcodec_free_context(&videoCodec_);
    avcodec_free_context(&audioCodec_);
    av_frame_free(&audioFrame_);
    av_packet_free(&readPacket_);
    swr_free(&resampler_);
    avformat_close_input(&format_);
    videoStream_ = audioStream_ = -1;
    videoFormat_ = AV_PIX_FMT_NONE;
    videoWidth_ = 0;
    videoHeight_ = 0;
    durationMs_ = 0;
    // The duration is already 0 here, so a seek that gets the lock later is refused, and one that
    // came earlier is erased. No request reaches the next file.
    std::lock_guard lock(seekMutex_);
    seekRequestMs_ = -1;
}

}  // namespace mediabridge
