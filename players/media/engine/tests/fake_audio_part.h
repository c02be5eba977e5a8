#pragma once
// A sound side without a sound card: it opens on a reader with an audio
// stream, takes the audio packets as the real decoder does while started,
// keeps the shared audio time, and answers seeks on its own thread.
#include <atomic>

#include "players/media/engine/audio_part.h"
#include "players/media/engine/av_reader.h"
#include "players/media/engine/engine_thread.h"
#include "players/media/engine/seek_ack.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace mediaengine::test {

class FakeAudioPart : public IAudioPart {
public:
    explicit FakeAudioPart(TPlayerCtrlParam& ctrl) : ctrl_(ctrl) {}
    ~FakeAudioPart() override { Close(); }

    bool Open(TAVF_Reader* reader) override {
        if (opened_ || !reader || reader->AudioIndex_n32p() < 0)
            return false;
        reader_ = reader;
        reader->SetOnDoSeeking_ToAudioDecoder([this] {
            ack_.Wait(*reader_, thread_);
            ctrl_.Current_pts_Audio_n64m = -1;
        });
        opened_ = true;
        return true;
    }
    bool Start() override {
        if (!opened_ || thread_.Running_b8p())
            return false;
        ctrl_.AudioPlaying_b8m = true;
        return thread_.Start("fake audio", [this] { pass(); });
    }
    void Stop() override {
        thread_.Terminate();
        ctrl_.AudioPlaying_b8m = false;
    }
    void Close() override {
        Stop();
        if (reader_)
            reader_->SetOnDoSeeking_ToAudioDecoder(nullptr);
        reader_ = nullptr;
        opened_ = false;
    }
    bool Opened_b8p() const override { return opened_; }

private:
    void pass() {
        if (ack_.Acknowledge(*reader_) || !reader_->CanDecode_b8p() || ctrl_.Paused_b8m)
            return;
        if (AVPacket* packet = reader_->TakeFirst_AudioPacket()) {
            ctrl_.Current_pts_Audio_n64m = packet->pts;
            TAVF_Reader::Free_Packet(packet);
        }
    }

    TPlayerCtrlParam& ctrl_;
    TAVF_Reader* reader_ = nullptr;
    std::atomic<bool> opened_{false};
    TSeekAck ack_;
    TEngineThread thread_;
};

inline AudioPartFactory fakeAudio() {
    return [](TPlayerCtrlParam& ctrl) { return std::make_unique<FakeAudioPart>(ctrl); };
}

}  // namespace mediaengine::test
