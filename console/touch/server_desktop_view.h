#pragma once
// The touch console's live picture of the wall: a second connection to the
// control server carrying the encoded wall, taken by the consoles' stream
// client in the touch console's row, its pictures handed to the main
// window. One loop opens the stream while the control link is logged in and
// opens it again once it died; the link stops it before every re-login.
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "console/multi/live_stream_client.h"
#include "console/multi/zrpw_info.h"

namespace controlserver {
class TSDKInterface_FFMPEG_API;
}
namespace console {
class TMainPictureHandOver;
}

namespace console::touch {

class TQDMX_MessageManager;

constexpr uint16_t kStreamRequest = 801;

class TThread_ServerDesktopView {
public:
    struct Settings {
        TQDMX_MessageManager* link = nullptr;
        controlserver::TSDKInterface_FFMPEG_API* media = nullptr;  // null: nothing is decoded
        console::TMainPictureHandOver* picture = nullptr;
        // false: no thread of its own; the caller steps Pass.
        bool thread = true;
        // The host record the pictures are of, as the main window matches them.
        console::PZRPWInfo host;
    };

    explicit TThread_ServerDesktopView(Settings settings);
    ~TThread_ServerDesktopView();
    TThread_ServerDesktopView(const TThread_ServerDesktopView&) = delete;
    TThread_ServerDesktopView& operator=(const TThread_ServerDesktopView&) = delete;

    bool StartView();
    void StopView();
    // One pass of the loop; false when the link gives nothing to do.
    bool Pass();
    bool StartViewed_b8p() const;

private:
    Settings settings_;
    mutable std::mutex CS_tm;  // guards client_
    std::unique_ptr<console::TLiveStreamClient> client_;
    std::jthread thread_;
};

}  // namespace console::touch
