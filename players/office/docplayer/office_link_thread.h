#pragma once
// TThread_OfficeManager: docplayer's link to the host and the local
// sub-controller. It announces the player with its heartbeat, takes the
// host's commands (750-753) on the socket those heartbeats leave from,
// answers the sub-controller's slide queries (489, 490), and watches that the
// host is still there. It only reads the shared state and posts to the form.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "common/net/udp_client.h"

class QObject;

namespace docplayer {

// What the form publishes for the link threads.
struct TSharedSlides {
    std::mutex mutex;  // guards the three below
    bool presentation = false;
    std::u16string list;  // entries each followed by CR LF
    int32_t index = -1;
};

class TThread_OfficeManager {
public:
    struct Settings {
        uint64_t viewer = 0;
        uint8_t kind = 0;
        uint32_t userData = 0;
        uint32_t form = 0;  // the main form's window handle
        std::chrono::milliseconds heartEvery{5001};
        int hostCheckPasses = 10;  // passes of 100 ms between host checks
    };
    TThread_OfficeManager(QObject* form, Settings settings, TSharedSlides& slides);
    ~TThread_OfficeManager();  // stops and joins
    TThread_OfficeManager(const TThread_OfficeManager&) = delete;
    TThread_OfficeManager& operator=(const TThread_OfficeManager&) = delete;

    // Ready_b8c: the command line was accepted and a play window is there;
    // nothing is sent or taken before.
    void setReady() { ready_ = true; }

private:
    void run();
    bool hostGone();
    void heart(bool subControllerReady);
    void takeCommand();
    void answerQuery();

    QObject* form_;
    const Settings settings_;
    TSharedSlides& slides_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> exit_{false};
    std::chrono::steady_clock::time_point heartTime_{};  // zero: send at once
    TClientSocket_UDP msg_;  // heartbeats to the host, the host's commands
    TClientSocket_UDP qfw_;  // heartbeats to the sub-controller, its queries
    std::thread thread_;
};

}  // namespace docplayer
