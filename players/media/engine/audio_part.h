#pragma once
// The facade's view of the sound side (the audio decoder with its output):
// what it opens on the reader, starts, stops and closes. The facade makes it
// through a factory, so a program picks its sound output and the tests a
// stand-in.
#include <functional>
#include <memory>

namespace mediaengine {

class TAVF_Reader;
class TPlayerCtrlParam;

class IAudioPart {
public:
    virtual ~IAudioPart() = default;
    // Needs an open reader with an audio stream; registers its seek notification.
    virtual bool Open(TAVF_Reader* reader) = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    virtual bool Opened_b8p() const = 0;
};

using AudioPartFactory = std::function<std::unique_ptr<IAudioPart>(TPlayerCtrlParam& ctrl)>;

}  // namespace mediaengine
