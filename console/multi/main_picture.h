#pragma once
// The main picture's way from its play thread to the main form. The play
// thread writes the picture only while the flag is clear, then sets it and
// posts; the main form paints and clears it. So the play thread never waits
// for the form, and at most one picture is on its way: the others are dropped.
#include <QImage>
#include <QObject>

#include <atomic>
#include <cstdint>

#include "console/multi/zrpw_info.h"

namespace console {

// The payload of the main-picture message.
struct RMainPictureReady {
    PZRPWInfo Host;
};

class TMainPictureHandOver {
public:
    explicit TMainPictureHandOver(QObject* form) : form_(form) {}

    // Play thread. False (the picture is dropped) while the last one waits.
    bool Offer(const QImage& picture, PZRPWInfo host);
    // Main thread, on the message: the picture, valid until Done.
    const QImage& Picture() const { return picture_; }
    void Done() { PlayImageRefreshing_b8c.store(false, std::memory_order_release); }
    bool Waiting() const { return PlayImageRefreshing_b8c.load(std::memory_order_acquire); }

    uint64_t Posted() const { return posted_.load(); }
    uint64_t Dropped() const { return dropped_.load(); }

    std::atomic<bool> PlayImageRefreshing_b8c{false};

private:
    QObject* form_;
    QImage picture_;  // the play thread's while the flag is clear, the form's while set
    std::atomic<uint64_t> posted_{0};
    std::atomic<uint64_t> dropped_{0};
};

}  // namespace console
