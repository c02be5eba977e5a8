#pragma once
// A part's side of the reader's seek hand-shake. The part's thread
// acknowledges at the start of each pass and then does nothing while the
// reader seeks; the part's seek notification, on the reader's thread, waits
// for that acknowledgement before it flushes. The acknowledgement names the
// seek it answers, so one left over from an earlier seek never lets a flush
// run under a pass that is still decoding.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "players/media/engine/av_reader.h"
#include "players/media/engine/engine_thread.h"

namespace mediaengine {

class TSeekAck {
public:
    // A stuck part must not hold the reader's thread (and its seek) for ever.
    static constexpr std::chrono::milliseconds kWaitLimit{1000};

    // On the part's thread; true while the reader seeks (the pass stops).
    bool Acknowledge(const TAVF_Reader& reader) {
        if (reader.DoSeeking_b8p()) {
            acknowledged_ = reader.SeekSequence_u64p();
            DoSeeking_b8m = true;
            return true;
        }
        DoSeeking_b8m = false;
        return false;
    }

    // On the reader's thread: true once the part's thread has acknowledged the
    // current seek, or at once when that thread does not run (a part opened but
    // not started, or stopping, takes no packets to be flushed under).
    bool Wait(const TAVF_Reader& reader, const TEngineThread& thread) const {
        const uint64_t seek = reader.SeekSequence_u64p();
        const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        while (thread.Running_b8p() && acknowledged_.load() < seek) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool DoSeeking_b8p() const { return DoSeeking_b8m.load(); }

private:
    std::atomic<uint64_t> acknowledged_{0};
    std::atomic<bool> DoSeeking_b8m{false};
};

}  // namespace mediaengine
