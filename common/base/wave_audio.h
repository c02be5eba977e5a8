#pragma once
// Sound capture and playback of 16-bit PCM through the system's audio devices
// (SDL2), for the wall's intercom and the consoles' talk-back. Playback queues
// what it is given; capture hands each block to a handler on SDL's audio thread.
#include <cstdint>
#include <functional>
#include <span>

struct RWaveFormat {
    int SampleRate_n32 = 8000;
    int Channels_n32 = 1;
};

class TWaveOut {
public:
    TWaveOut() = default;
    ~TWaveOut();
    TWaveOut(const TWaveOut&) = delete;
    TWaveOut& operator=(const TWaveOut&) = delete;

    bool Open(const RWaveFormat& format);
    // Queues 16-bit samples; false when closed or refused.
    bool Write(std::span<const int16_t> samples);
    // Bytes still waiting to be played.
    uint32_t Queued() const;
    void Close();
    bool Active_b8p() const { return device_ != 0; }

private:
    uint32_t device_ = 0;
};

class TWaveIn {
public:
    using OnData = std::function<void(std::span<const int16_t> samples)>;
    TWaveIn() = default;
    ~TWaveIn();
    TWaveIn(const TWaveIn&) = delete;
    TWaveIn& operator=(const TWaveIn&) = delete;

    // onData runs on the audio thread and must not block.
    bool Open(const RWaveFormat& format, OnData onData);
    void Close();
    bool Active_b8p() const { return device_ != 0; }

private:
    static void callback(void* self, uint8_t* stream, int bytes);
    uint32_t device_ = 0;
    OnData onData_;
};
