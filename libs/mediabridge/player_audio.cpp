// Sound: the SDL device, its pull callback, decoding and resampling to the
// device's format, and mixing at the player's volume.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "libs/mediabridge/player.h"
#include "libs/mediabridge/player_log.h"
#include "media/shared/player_timing.h"

extern "C" {
#include <SDL2/SDL.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace mediabridge {
namespace {

// The next channel count to try when a device refuses one, by count (at most 7).
constexpr int kFewerChannels[] = {0, 0, 1, 6, 2, 6, 4, 6};
// Must stay in ascending order: lowerRate keeps the last entry below the given rate, so 96000
// gives 48000.
constexpr int kFallbackRates[] = {44100, 48000, 96000, 192000};

int wantedChannels(int streamChannels) {
    // The environment overrides the stream's channel count. Text that is no positive number is
    // ignored.
    if (const char* text = std::getenv("SDL_AUDIO_CHANNELS")) {
        const int channels = std::atoi(text);
        if (channels > 0) return channels;
    }
    return streamChannels;
}

// The highest fall-back rate below rate; 0 when there is none.
int lowerRate(int rate) {
    int lower = 0;
    for (int candidate : kFallbackRates)
        if (candidate < rate) lower = candidate;
    return lower;
}

}  // namespace

bool Player::openAudioDevice(int streamChannels, int streamRate) {
    const int channels = wantedChannels(streamChannels);
    if (channels <= 0 || streamRate <= 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = streamRate;
    wanted.format = AUDIO_S16SYS;
    // SDL keeps the count in 8 bits; without the limit 256 would wrap to 0.
    wanted.channels = static_cast<uint8_t>(std::min(channels, 255));
    wanted.samples = mediashared::audioBufferSamples(streamRate);
    wanted.callback = &Player::audioCallback;
    wanted.userdata = this;
    SDL_AudioDeviceID device = 0;
    // Tries fewer channels first, then a lower rate with the full count again. Stereo at 48000
    // goes 2, 1, then 44100 with 2, 1, then gives up. Six channels go 6, 4, 2, 1. SDL may also
    // settle on another rate or count, so the code below reads device_, not wanted.
    while (!(device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &device_,
                                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE))) {
        wanted.channels = static_cast<uint8_t>(kFewerChannels[std::min<int>(wanted.channels, 7)]);
        if (wanted.channels == 0) {
            wanted.freq = lowerRate(wanted.freq);
            wanted.channels = static_cast<uint8_t>(std::min(channels, 255));
            if (wanted.freq == 0) {
                playerLog().warn("no audio device: %s; playing without sound", SDL_GetError());
                return false;
            }
        }
    }
    // The two bytes a sample below, the resampler's output and the mixing all rely on this format.
    if (device_.format != AUDIO_S16SYS) {
        playerLog().warn("audio device gave format %#x, not signed 16 bit; playing without sound", device_.format);
        SDL_CloseAudioDevice(device);
        return false;
    }
    av_channel_layout_uninit(&deviceLayout_);
    av_channel_layout_default(&deviceLayout_, device_.channels);
    deviceBytesPerFrame_ = device_.channels * 2;
    // Room for one second, 192000 bytes for stereo at 48000 Hz. convertAudioFrame passes
    // device_.freq as the capacity, so the two must change together.
    convertedSamples_.assign(static_cast<size_t>(device_.freq) * deviceBytesPerFrame_, 0);
    audioClockMs_ = -1;
    audioDrained_ = false;
    // Stored last, because fillAudio gives silence while it is 0 and needs the fields above once
    // it is not.
    audioDevice_ = device;  // stays paused until the first picture shows
    return true;
}

void Player::audioCallback(void* opaque, uint8_t* stream, int length) {
    static_cast<Player*>(opaque)->fillAudio(stream, length);
}

void Player::fillAudio(uint8_t* stream, int length) {
    // Silence first: the mixing adds to what is in the buffer, and a short read or an early return
    // leaves the rest quiet.
    std::memset(stream, 0, static_cast<size_t>(length));
    if (audioDevice_ == 0 || length <= 0) return;
    const auto wanted = static_cast<size_t>(length);
    // Decodes on demand, on SDL's thread, until the request can be met or no packet is queued.
    while (pcm_.unread() < wanted && !quit_)
        if (!decodeAudioPacket()) break;
    mixBuffer_.resize(wanted);
    const size_t got = pcm_.read(mixBuffer_.data(), wanted);
    // At any speed but 1 the sound is muted, yet the ring is still read, so packets keep being
    // used up. Volumes are held to SDL's range: 200 plays as 128.
    const int volume = speed_ == 1.0f ? std::clamp(volume_.load(), 0, SDL_MIX_MAXVOLUME) : 0;
    if (got > 0 && volume > 0)
        SDL_MixAudioFormat(stream, mixBuffer_.data(), AUDIO_S16SYS, static_cast<uint32_t>(got), volume);
}

// Decodes one queued packet into the ring; false when none is queued.
bool Player::decodeAudioPacket() {
    std::lock_guard lock(audioCodecMutex_);
    AVPacket* packet = audioQueue_.pop();
    if (!packet) {
        // A stalled clock would hold every later picture back; the pictures
        // keep their interval until sound comes again.
        audioDrained_ = true;
        if (endOfStream_ && !seeking_) SDL_PauseAudioDevice(audioDevice_, 1);  // SDL's device lock is recursive
        return false;
    }
    const int rc = avcodec_send_packet(audioCodec_, packet);
    // The decoder keeps its own reference to the data, so the packet is freed whether or not it
    // was accepted.
    av_packet_free(&packet);
    if (rc < 0) {
        playerLog().warnEvery(std::chrono::seconds(5), "audio packet refused: %s", ffmpegErrorText(rc).c_str());
        // True means a packet was used up, not that sound came of it; fillAudio goes on with the
        // next one.
        return true;
    }
    const AVRational base = format_->streams[audioStream_]->time_base;
    // A packet may yield no frame or several, and all are taken out so that the decoder can accept
    // the next packet.
    while (avcodec_receive_frame(audioCodec_, audioFrame_) == 0) {
        // The stamp carried through reordering; the decoder's guess only without one.
        int64_t stamp = audioFrame_->pts;
        if (stamp == AV_NOPTS_VALUE) stamp = audioFrame_->best_effort_timestamp;
        // In a 1/90000 time base, stamp 180000 is 2000 ms. A frame without any stamp takes the
        // current clock value.
        const int64_t timeMs = stamp == AV_NOPTS_VALUE ? audioClockMs_.load()
                                                       : av_rescale_q(stamp, base, AVRational{1, 1000});
        const int rate = std::max(1, audioFrame_->sample_rate);
        const int64_t endMs = timeMs + int64_t{audioFrame_->nb_samples} * 1000 / rate;
        // After a seek to 10000, a frame ending at 9990 is dropped. One running from 9990 to 10011
        // is kept whole and ends the dropping.
        if (dropAudioBeforeMs_ >= 0 && endMs < dropAudioBeforeMs_) continue;
        dropAudioBeforeMs_ = -1;
        const uint8_t* data = nullptr;
        int frames = 0;
        if (convertAudioFrame(&data, &frames)) appendSamples(data, frames);
        // The clock moves even when the conversion failed, so pictures timed by it are not held
        // back.
        audioClockMs_ = timeMs;
        audioDrained_ = false;
    }
    return true;
}

void Player::appendSamples(const uint8_t* data, int frames) {
    // Read once, so a change from another thread cannot fall between the test and the picking of
    // samples.
    const float speed = speed_;
    if (speed == 1.0f) {
        pcm_.write(data, static_cast<size_t>(frames) * deviceBytesPerFrame_);
        return;
    }
    mediashared::pickSamplesForSpeed(data, frames, deviceBytesPerFrame_, speed, speedSamples_);
    pcm_.write(speedSamples_.data(), speedSamples_.size());
}

// The decoded frame as interleaved signed 16-bit samples of the device's rate
// and layout, resampled when it differs.
bool Player::convertAudioFrame(const uint8_t** data, int* frames) {
    AVFrame* frame = audioFrame_;
    const auto format = static_cast<AVSampleFormat>(frame->format);
    // Already in the device's format: data points into audioFrame_ itself and is good only until
    // the next frame is received.
    if (format == AV_SAMPLE_FMT_S16 && frame->sample_rate == device_.freq &&
        av_channel_layout_compare(&frame->ch_layout, &deviceLayout_) == 0) {
        *data = frame->data[0];
        *frames = frame->nb_samples;
        return true;
    }
    // The source fields are recorded only after a successful setup. After a failure resampler_ is
    // null, so the next frame tries again.
    if (!resampler_ || format != sourceFormat_ || frame->sample_rate != sourceRate_ ||
        av_channel_layout_compare(&frame->ch_layout, &sourceLayout_) != 0) {
        swr_free(&resampler_);
        if (swr_alloc_set_opts2(&resampler_, &deviceLayout_, AV_SAMPLE_FMT_S16, device_.freq, &frame->ch_layout,
                                format, frame->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler_) < 0) {
            swr_free(&resampler_);
            playerLog().warnEvery(std::chrono::seconds(5), "no resampler for %s at %d Hz",
                                  av_get_sample_fmt_name(format), frame->sample_rate);
            return false;
        }
        sourceFormat_ = format;
        sourceRate_ = frame->sample_rate;
        av_channel_layout_uninit(&sourceLayout_);
        av_channel_layout_copy(&sourceLayout_, &frame->ch_layout);
    }
    uint8_t* out[] = {convertedSamples_.data()};
    // The output is interleaved and needs one pointer. The input uses extended_data because planar
    // sound with more than 8 channels does not fit in data.
    const int converted = swr_convert(resampler_, out, device_.freq,
                                      const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted < 0) return false;
    *data = convertedSamples_.data();
    *frames = converted;
    return true;
}

void Player::pauseAudioDevice(bool pause) {
    if (const SDL_AudioDeviceID device = audioDevice_) SDL_PauseAudioDevice(device, pause ? 1 : 0);
}

void Player::closeAudio() {
    // The device is closed before the lock is taken: SDL waits for a running callback, which may
    // itself be waiting for audioCodecMutex_. The exchange lets only one caller close the device.
    if (const SDL_AudioDeviceID device = audioDevice_.exchange(0)) SDL_CloseAudioDevice(device);
    std::lock_guard lock(audioCodecMutex_);
    avcodec_free_context(&audioCodec_);
    swr_free(&resampler_);
    sourceFormat_ = AV_SAMPLE_FMT_NONE;
    sourceRate_ = 0;
    av_channel_layout_uninit(&sourceLayout_);
}

}  // namespace mediabridge
