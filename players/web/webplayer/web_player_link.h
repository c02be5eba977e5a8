#pragma once
// The web player's two workers and everything it exchanges with its peers on
// 127.0.0.1: the host (36963), the local sub-controller (12321) and the
// control server (12421). The web manager watches the host and registers at
// the two controllers; the heartbeat worker announces the player, sends the
// heartbeats and takes the peers' commands. Neither touches a widget: the
// page's work goes to the main form as posted messages 1126 and 1127.
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/net/udp_client.h"
#include "players/web/webplayer/auto_login.h"
#include "players/web/webplayer/web_command_line.h"

class QObject;

namespace webplayer {

constexpr int kMsgPageCommand = 1126;    // lParam: the step; wParam its argument
constexpr int kMsgPageControler = 1127;  // lParam 0 place, -1 remove the page controller
constexpr int kMsgApplyPosition = 1124;  // payload: a position file's path

enum EPageStep : int64_t {
    kStepLoad = 0,
    kStepFit = 1,
    kStepReapply = 2,
    kStepInput = 3,
    kStepSavePosition = 7,
    kStepShowScrollBars = 8,
    kStepHideScrollBars = 9,
    kStepRefresh = 1000,
    kStepDock = 1001,
};

// The scroll timer's steps, by its Tag.
enum EScrollStep : int32_t {
    kScrollNone = 0,
    kScrollRight = -1,  // x offset + 5
    kScrollLeft = 1,    // x offset - 5
    kScrollDown = -2,   // y offset + 5
    kScrollUp = 2,      // y offset - 5
    kZoomIn = 100,
    kZoomOut = -100,
};

struct WebPlayerPorts {
    uint16_t host = 36963;
    uint16_t subController = 12321;
    uint16_t controlServer = 12421;
};

class TWebPlayerLink {
public:
    struct Hooks {
        QObject* form = nullptr;
        // From a worker: the scroll timer's step, on (step != none) or off.
        std::function<void(int32_t step)> setScrollStep;
        std::function<void()> toggleScrollBars;
        std::function<void(RSplitUrl url)> takeLogin;  // login data that came with a URL
        std::function<bool()> pageLoaded;
        std::function<bool(const std::u16string& url)> inHiddenList;
        std::function<void(bool hidden)> setScrollBarsHidden;
        // Ends the process at once (exit code 0).
        std::function<void()> end;
        // The material depot: pages the host or a console name must be web
        // pages or files of this folder.
        std::filesystem::path depot;
    };
    // Whether a page named by a peer may be loaded (logged when not).
    bool addressAllowed(const std::u16string& url) const;
    TWebPlayerLink(const RWebPlayerLine& line, uint64_t formWindow, Hooks hooks, WebPlayerPorts ports = {});
    ~TWebPlayerLink();
    TWebPlayerLink(const TWebPlayerLink&) = delete;
    TWebPlayerLink& operator=(const TWebPlayerLink&) = delete;

    void start();
    void stop();

    // From the main form.
    void requestLoad(int8_t turns = 0) { loadUrl_.store(turns); }
    void requestReady() { ready_.store(0); }
    void loadDone() { updating_.store(false); }
    void navigationComplete(const std::u16string& url);
    void recheckHiddenScrollBars() { processHideScrollBar_.store(true); }
    std::u16string currentUrl() const;
    std::u16string sourceUrl() const;
    void setCurrentUrl(const std::u16string& url);
    // The URL the host sent last (loaded first), if any.
    std::optional<std::u16string> hostUrl() const;
    uint64_t viewerId() const { return viewerId_.load(); }
    uint32_t controlerWindow() const { return controlerWindow_.load(); }
    uint64_t controlerId() const { return controlerId_.load(); }

    // One datagram from a peer, as the heartbeat worker dispatches it (tests too).
    void dispatchHost(std::span<const uint8_t> d);
    void dispatchControlServer(std::span<const uint8_t> d);
    void dispatchSubController(std::span<const uint8_t> d, const sockaddr_in& from);

private:
    void managerLoop(std::stop_token stop);
    void heartbeatLoop(std::stop_token stop);
    void managerWatch();
    void registerAtSubController();
    void registerAtControlServer(uint8_t ack, bool awaitId);
    void heartbeatTurn(std::stop_token& stop);
    bool sendReadyTwice();
    void sendHeartbeats();
    void receiveFrom(TClientSocket_UDP& socket, int which);
    std::vector<uint8_t> message(uint8_t mainType, uint16_t subType, uint16_t receiver, uint8_t ack,
                                 std::span<const uint8_t> body) const;
    void post(int message, int64_t wParam, int64_t lParam);
    void takeHostUrl(const std::u16string& url, uint8_t kind);

    const RWebPlayerLine line_;
    const uint64_t formWindow_;
    Hooks hooks_;
    const WebPlayerPorts ports_;

    std::atomic<uint64_t> viewerId_;
    std::atomic<int8_t> loadUrl_{-1};
    std::atomic<bool> updating_{false};
    std::atomic<bool> processHideScrollBar_{false};
    std::atomic<int8_t> ready_{-1};
    std::atomic<bool> newUrlComplete_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> readyQDMX_{false}, readyQFW_{false}, readyBXOG_{false};
    std::atomic<uint64_t> idBXOG_{0};
    std::atomic<uint64_t> controlerId_{0};
    std::atomic<uint32_t> controlerWindow_{0};
    uint8_t alarmClose_ = 0;  // heartbeat worker only
    uint64_t heartQDMX_ = 0, heartQFW_ = 0, heartBXOG_ = 0;

    mutable std::mutex urls_;  // guards the three below
    std::u16string sourceUrl_, currentUrl_;
    std::optional<std::u16string> hostUrl_;

    TClientSocket_UDP managerQFW_, managerBXOG_;
    TClientSocket_UDP msgQDMX_, msgQFW_, msgBXOG_;
    std::jthread manager_, heartbeat_;
};

}  // namespace webplayer
