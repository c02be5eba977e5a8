#pragma once
// The picture player's message thread: it watches for the host, tells the host
// every 5 s which window shows which viewer's picture, and takes the host's
// commands on the same socket.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "common/net/udp_client.h"
#include "players/small/pictureplayer/picture_messages.h"
#include "sharing/base/player_watchdog.h"

namespace pictureplayer {

// What the heartbeat reports and the commands change, shared by the form, the
// message thread and the loading threads.
class TPictureState {
public:
    std::atomic<uint32_t> formWindow{0};
    std::atomic<uint32_t> userData{0};
    std::atomic<uint64_t> viewerId{0};
    std::atomic<bool> lockPaint{false};  // kept for the host; painting does not look at it

    std::string imageFile() const;
    // True when file differs from the current one and has become it.
    bool replaceImageFile(const std::string& file);

private:
    mutable std::mutex mutex_;  // guards imageFile_
    std::string imageFile_;
};

struct PictureLinkHooks {
    std::function<void()> close;                         // any thread: end the program
    std::function<void(const std::string& file)> show;   // a new current file to load
    std::function<void()> fit;                           // refit the form to the viewer window
    sharing::TPlayerWatchdog::HostGone hostGone;         // default: end at once
};

struct PictureLinkCounts {
    uint32_t passMs = 10;
    uint32_t watchdogEveryPasses = 100;
    std::chrono::milliseconds heartbeatEvery{5000};
    sharing::WatchdogCounts watchdog{2, 3, std::chrono::milliseconds(200), std::chrono::milliseconds(0)};
};

class TPictureLink {
public:
    TPictureLink(TPictureState& state, PictureLinkHooks hooks, PictureLinkCounts counts = {});
    // Stops the thread and joins it (within one pass and one watchdog check).
    ~TPictureLink();
    TPictureLink(const TPictureLink&) = delete;
    TPictureLink& operator=(const TPictureLink&) = delete;

    uint64_t dropped() const { return dropped_.load(); }

private:
    void run();
    void sendHeartbeat();
    void handle(const uint8_t* data, int32_t size, const sockaddr_in& from);
    void apply(const PictureCommand& command);

    TPictureState& state_;
    const PictureLinkHooks hooks_;
    const PictureLinkCounts counts_;
    TClientSocket_UDP socket_;
    int deferredCloses_ = 0;  // message thread only
    std::atomic<uint64_t> dropped_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace pictureplayer
