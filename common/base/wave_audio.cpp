#include "common/base/wave_audio.h"

#include <SDL2/SDL.h>

#include <mutex>

#include "platform/log.h"

namespace {

const platform::Log gLog("wave");

// The audio subsystem is started once per process, by the first device opened.
bool audioReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!ready) gLog.error("no audio: %s", SDL_GetError());
    });
    return ready;
}

SDL_AudioSpec specOf(const RWaveFormat& format) {
    SDL_AudioSpec spec{};
    spec.freq = format.SampleRate_n32;
    spec.format = AUDIO_S16SYS;
    spec.channels = static_cast<Uint8>(format.Channels_n32);
    spec.samples = 512;
    return spec;
}

}  // namespace

TWaveOut::~TWaveOut() { Close(); }

bool TWaveOut::Open(const RWaveFormat& format) {
    Close();
    if (!audioReady()) return false;
    SDL_AudioSpec wanted = specOf(format), got{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device_ == 0) {
        gLog.warn("cannot open the playback device: %s", SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool TWaveOut::Write(std::span<const int16_t> samples) {
    if (device_ == 0) return false;
    return SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes())) == 0;
}

uint32_t TWaveOut::Queued() const { return device_ ? SDL_GetQueuedAudioSize(device_) : 0; }

void TWaveOut::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

TWaveIn::~TWaveIn() { Close(); }

bool TWaveIn::Open(const RWaveFormat& format, OnData onData) {
    Close();
    if (!audioReady() || !onData) return false;
    onData_ = std::move(onData);
    SDL_AudioSpec wanted = specOf(format), got{};
    wanted.callback = &TWaveIn::callback;
    wanted.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 1, &wanted, &got, 0);
    if (device_ == 0) {
        gLog.warn("cannot open the capture device: %s", SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void TWaveIn::callback(void* self, uint8_t* stream, int bytes) {
    auto* in = static_cast<TWaveIn*>(self);
    try {
        in->onData_({reinterpret_cast<const int16_t*>(stream), static_cast<size_t>(bytes) / 2});
    } catch (...) {
        gLog.warnEvery(std::chrono::seconds(30), "the capture handler threw; block dropped");
    }
}

void TWaveIn::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for a callback in flight
    device_ = 0;
}
