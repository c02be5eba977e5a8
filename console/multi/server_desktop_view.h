#pragma once
// The wall previews of the multi-host console: a sub stream for every
// logged-in host (the small picture in its host item) and the main stream of
// the current host (the large picture of the main form). One loop every
// 500 ms opens what is missing, closes what died and moves the main stream
// to a new current host, stopping the old one before the new one starts.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QImage>

#include "console/multi/live_stream_client.h"
#include "console/multi/zrpw_info.h"

namespace controlserver {
class TSDKInterface_FFMPEG_API;
}

namespace console {

class TZRPWManager;
class TMainPictureHandOver;

class TThread_ServerDesktopView {
public:
    struct Settings {
        TZRPWManager* manager = nullptr;
        controlserver::TSDKInterface_FFMPEG_API* media = nullptr;  // null: nothing is decoded
        TMainPictureHandOver* mainPicture = nullptr;
        // 0: no thread of its own; the caller steps Pass.
        std::chrono::milliseconds period{500};
    };

    explicit TThread_ServerDesktopView(Settings settings);
    ~TThread_ServerDesktopView();
    TThread_ServerDesktopView(const TThread_ServerDesktopView&) = delete;
    TThread_ServerDesktopView& operator=(const TThread_ServerDesktopView&) = delete;

    // One pass of the loop.
    void Pass();

    bool StartView_Main();
    void StopView_Main();
    bool StartView_Sub(const PZRPWInfo& ZRPWInfo_pri);
    void StopView_Sub(const PZRPWInfo& ZRPWInfo_pri);

    PZRPWInfo ZRPWInfo_Main_prp() const;
    bool MainOpen() const;
    size_t SubCount() const;

private:
    struct RStream {
        PZRPWInfo host;
        std::unique_ptr<TLiveStreamClient> client;
    };
    std::unique_ptr<TLiveStreamClient> open(const PZRPWInfo& host, bool main);
    void run();

    Settings settings_;
    mutable std::mutex CS_Main_tm;  // guards ZRPWInfo_Main_prm and main_
    PZRPWInfo ZRPWInfo_Main_prm;
    std::unique_ptr<TLiveStreamClient> main_;
    mutable std::mutex CS_Sub_tm;  // guards List_ZRPWInfo_Sub_tm
    std::map<const RZRPWInfo*, RStream> List_ZRPWInfo_Sub_tm;
    // Stopped sub streams whose play threads are still on their way out.
    std::vector<std::unique_ptr<TLiveStreamClient>> List_SubClosing_tm;

    std::mutex waitMutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace console
