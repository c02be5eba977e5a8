#pragma once
// TThread_PPTManager: a slide show's link to the consoles. It registers the
// show with the local sub-controller (480; the 56-byte answer grants a console
// window for the slide controller) and with the control server (480 with the
// counted slide list; 32-byte answer), keeps the latter with RPPT_HeartMsg
// and takes its page commands (754 previous, 755 next, 756 go to), which it
// posts to the form as $0467.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "common/net/udp_client.h"
#include "players/office/docplayer/office_link_thread.h"

class QObject;

namespace docplayer {

// The console window the sub-controller granted, read by the main thread on $0467/0.
struct TControlerGrant {
    std::mutex mutex;  // guards the two below
    uint64_t id = 0;
    uint32_t window = 0;
};

class TThread_PPTManager {
public:
    struct Settings {
        uint64_t form = 0;
        uint64_t viewer = 0;
        std::u16string caption;
        std::chrono::milliseconds heartEvery{5001};
    };
    TThread_PPTManager(QObject* form, Settings settings, TSharedSlides& slides, TControlerGrant& grant);
    ~TThread_PPTManager();
    TThread_PPTManager(const TThread_PPTManager&) = delete;
    TThread_PPTManager& operator=(const TThread_PPTManager&) = delete;

private:
    void run();
    void Register_QFW();
    void Register_BXOG();
    void Heart_BXOG();
    void takeCommand();
    // One answer of exactly size bytes within 2000 ms, in slices that keep the stop heard.
    bool awaitAnswer(TClientSocket_UDP& socket, size_t size, std::vector<uint8_t>& answer);

    QObject* form_;
    const Settings settings_;
    TSharedSlides& slides_;
    TControlerGrant& grant_;
    // One socket per peer: an answer or command of one peer is never taken
    // (and dropped) while the thread waits for the other's answer.
    TClientSocket_UDP qfwSocket_;
    TClientSocket_UDP serverSocket_;
    std::atomic<bool> exit_{false};
    uint64_t serverId_ = 0;
    std::chrono::steady_clock::time_point heartTime_{};
    std::thread thread_;
};

}  // namespace docplayer
