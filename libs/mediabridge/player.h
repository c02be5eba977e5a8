#pragma once
// A media file or stream player: a reader thread demuxes into two packet
// queues, a decode thread turns video packets into pictures in a few frame
// slots, a presenter thread hands each picture to the frame callback at its
// time, and SDL's audio thread pulls decoded sound. At speed 1 the audio clock
// sets the picture times; otherwise, and without sound, the frame interval.
//
// Pictures always go to the frame callback: there is no hardware decoding and
// no drawing into a window here; a caller that asks for hardware decoding is
// answered as by a machine whose hardware cannot be set up (software when it
// allows the fall-back, else the video open fails).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/mediabridge/mediabridge.h"
#include "libs/mediabridge/player_packet_queue.h"
#include "media/shared/player_pcm_ring.h"

extern "C" {
#include <SDL2/SDL_audio.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace mediabridge {

// Player_Play's results.
enum PlayResult : int32_t {
    kPlayStarted = 0,
    kPlayAlreadyOpen = 1,
    kPlayCannotOpen = -1,
    kPlayNoStreamInfo = -2,
    kPlayNoVideo = -3,
};

// Status callback values.
enum PlayerStatus : int32_t { kStatusEnd = 1, kStatusSeekDone = 2 };

class Player {
public:
    explicit Player(void* userData);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void setHandle(int64_t handle) { handle_ = handle; }
    void setDecodeMode(bool useHardware, int32_t window);
    void setFrameCallback(MediabridgeFrameCallback callback) { frameCallback_ = callback; }
    void setStatusCallback(MediabridgeStatusCallback callback) { statusCallback_ = callback; }
    void setHardwareFramesToCallback(bool flag) { hwFramesToCallback_ = flag; }
    void setHardwareFailToSoftware(bool flag) { hwFailToSoft_ = flag; }
    void enableToYuv420();
    void setScaleMode(int32_t mode) { scaleMode_ = mode; }
    void setVolume(int32_t volume) { volume_ = volume; }
    void setSpeed(float speed);

    bool audioReady() const { return sdlAudioReady_; }
    int32_t play(const char* url);
    void pause(bool pause);
    void restart();
    void seek(int64_t positionMs);
    void close();

    int64_t durationMs() const { return durationMs_; }
    int64_t positionMs() const { return positionMs_; }
    int32_t frameRate() const { return fps_; }
    void picSize(int32_t* width, int32_t* height) const;
    // True on the player's own threads, where a close would wait for itself.
    bool onPlayerThread() const;

private:
    struct FrameSlot {
        AVFrame* frame = nullptr;
        int64_t timeMs = 0;
        bool ready = false;
    };

    // player.cpp: opening and closing
    int32_t openInput(const char* url);
    bool openVideoDecoder();
    bool useHardwareFor(int codecId);
    bool openAudioDecoder();
    void startThreads();
    void stopThreads();
    void freeMedia();
    static int interruptCallback(void* opaque);

    // player_reader.cpp
    void readerLoop();
    bool wantsPacket() const;
    void readOnePacket();
    void startSeek();
    void finishSeekWhenSeen();

    // player_video.cpp
    void decodeLoop();
    bool decodeIntoSlot(FrameSlot& slot);
    FrameSlot* freeSlot();
    void clearSlots();

    // player_presenter.cpp
    void presenterLoop();
    FrameSlot* earliestReadySlot();
    bool dueNow(int64_t pictureMs) const;
    void present(FrameSlot& slot);
    void deliver(AVFrame* frame, int64_t timeMs);
    void reportEndOnce();

    // player_audio.cpp
    bool openAudioDevice(int streamChannels, int streamRate);
    static void audioCallback(void* opaque, uint8_t* stream, int length);
    void fillAudio(uint8_t* stream, int length);
    bool decodeAudioPacket();
    void appendSamples(const uint8_t* data, int frames);
    bool convertAudioFrame(const uint8_t** data, int* frames);
    void pauseAudioDevice(bool pause);
    void closeAudio();

    static int64_t nowMs();

    int64_t handle_ = 0;
    void* userData_ = nullptr;

    // Settings; written by the caller's thread, read by the player's threads.
    std::atomic<bool> useHardware_{true};
    std::atomic<int32_t> window_{0};
    std::atomic<MediabridgeFrameCallback> frameCallback_{nullptr};
    std::atomic<MediabridgeStatusCallback> statusCallback_{nullptr};
    std::atomic<bool> hwFramesToCallback_{false};
    std::atomic<bool> hwFailToSoft_{false};
    std::atomic<int32_t> scaleMode_{1};
    std::atomic<int32_t> volume_{0};
    std::atomic<float> speed_{1.0f};

    std::mutex controlMutex_;  // serialises play and close
    std::atomic<bool> opened_{false};
    std::atomic<bool> quit_{false};
    std::atomic<int64_t> openDeadlineMs_{0};

    // Media objects: made by play, freed by close once the threads are gone.
    AVFormatContext* format_ = nullptr;
    AVCodecContext* videoCodec_ = nullptr;
    AVCodecContext* audioCodec_ = nullptr;
    AVFrame* audioFrame_ = nullptr;
    AVPacket* readPacket_ = nullptr;
    SwrContext* resampler_ = nullptr;
    std::vector<uint8_t> convertedSamples_;  // one second at the device's format
    std::vector<uint8_t> speedSamples_;
    int videoStream_ = -1;
    int audioStream_ = -1;
    AVPixelFormat videoFormat_ = AV_PIX_FMT_NONE;
    std::atomic<int> videoWidth_{0};
    std::atomic<int> videoHeight_{0};

    PlayerPacketQueue videoQueue_;
    PlayerPacketQueue audioQueue_;
    size_t queueDepth_ = 2;  // the decoder's B frames + 2

    std::mutex videoCodecMutex_;  // guards videoCodec_ use
    std::atomic<bool> decoderFlushed_{false};  // the end was sent to the decoder
    std::atomic<bool> videoFinished_{false};   // and it gave its last picture
    std::mutex slotsMutex_;  // guards slots_' ready flags and times
    std::vector<FrameSlot> slots_;
    std::mutex audioCodecMutex_;  // guards audioCodec_, audioFrame_, resampler_ use
    mediashared::PlayerPcmRing pcm_;

    // Held while a picture is handed out, so a seek never empties the slot in use.
    std::mutex presentMutex_;
    std::mutex converterMutex_;  // guards converter_ and converted_
    SwsContext* converter_ = nullptr;
    AVFrame* converted_ = nullptr;

    std::mutex seekMutex_;  // guards seekRequestMs_
    int64_t seekRequestMs_ = -1;
    std::atomic<bool> seeking_{false};
    std::atomic<int64_t> seekTargetMs_{-1};
    std::atomic<bool> videoSeen_{false};
    std::atomic<bool> audioSeen_{false};
    // Pictures before the target are decoded but not shown (backward seeks
    // land on the key frame before it).
    std::atomic<int64_t> dropBeforeMs_{-1};
    std::atomic<int64_t> dropAudioBeforeMs_{-1};

    std::atomic<bool> endOfStream_{false};
    std::atomic<bool> endReported_{false};
    std::atomic<int64_t> audioClockMs_{-1};
    std::atomic<bool> audioDrained_{false};
    std::atomic<int64_t> durationMs_{0};
    std::atomic<int64_t> lastPresentMs_{-1};
    std::atomic<int64_t> playStartMs_{0};
    std::atomic<int64_t> pauseMs_{0};
    std::atomic<int64_t> positionMs_{0};
    std::atomic<int32_t> fps_{25};
    std::atomic<int64_t> baseIntervalMs_{40};
    std::atomic<int64_t> frameIntervalMs_{40};
    std::atomic<bool> paused_{true};
    std::atomic<bool> audioStarted_{false};

    std::atomic<SDL_AudioDeviceID> audioDevice_{0};
    SDL_AudioSpec device_{};
    AVChannelLayout deviceLayout_{};
    int deviceBytesPerFrame_ = 0;
    bool sdlAudioReady_ = false;
    // What the resampler was made for; a change of the decoded format remakes it.
    AVSampleFormat sourceFormat_ = AV_SAMPLE_FMT_NONE;
    int sourceRate_ = 0;
    AVChannelLayout sourceLayout_{};
    std::vector<uint8_t> mixBuffer_;  // used on SDL's audio thread only

    std::thread reader_;
    std::thread decoder_;
    std::thread presenter_;
    std::atomic<std::thread::id> readerId_{};
    std::atomic<std::thread::id> decoderId_{};
    std::atomic<std::thread::id> presenterId_{};
};

}  // namespace mediabridge
