#pragma once
// tickerband's main form: the hidden window "KWX_ST", the UDP server on
// 127.0.0.1:60668 whose listener parses the host's datagrams and posts them
// to the main thread, the titles, and the timer that moves their windows.
//
//   ticker::TMainForm form({});
//   if (!form.Open()) ...  // the port could not be opened: runs without commands
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/net/udp_server.h"
#include "platform/log.h"
#include "platform/presence.h"
#include "players/small/tickerband/ticker_command.h"
#include "players/small/tickerband/title_scroller.h"

namespace ticker {

struct TickerStats {
    std::atomic<uint64_t> received{0}, dropped{0}, badRecords{0}, ignored{0};
    std::atomic<uint64_t> outOfBounds{0};  // of dropped: a title no wall shows
    std::atomic<uint64_t> refused{0};      // whole titles past the count or the pixels below
};

// What tickerband shows at once: more titles than a wall carries, or title
// areas of more pixels than a 15360 x 1092 band (a wall of eight monitors in
// a row, about a monitor high), are refused.
constexpr size_t kMaxTitles = 32;
constexpr int64_t kMaxAreaPixels = int64_t{1} << 24;

class TMainForm : public QObject {
public:
    struct Settings {
        uint16_t port = common::kTickerPort;
        const char* bindIp = "127.0.0.1";  // the host's loopback rule: nobody on the network steers the wall
        std::chrono::milliseconds period{16};  // the movers' pass and the windows' move timer
        bool claimWindow = true;               // the hidden window "KWX_ST"
        // 950: ends the process at once (TerminateApplication unless given).
        std::function<void()> onEnd;
        TThread_ScrollTitle::PassProbe probe;
    };

    explicit TMainForm(Settings settings);
    ~TMainForm() override;

    // Claims the window and opens the port; false when the port is not open
    // (the program then runs on without commands).
    bool Open();

    // Main thread.
    void CreateTitleScroller(const RScrollTitle_Info& title);
    void CloseTitleScroller(uint32_t id);
    void BringToFront_Scroller();
    void handle(const RTickerCommand& command);

    const std::vector<std::unique_ptr<TScrollForm>>& titles() const { return List_Scroller_tm; }
    TScrollForm* title(uint32_t id) const;
    const TickerStats& stats() const { return stats_; }
    uint64_t handled() const { return handled_; }

private:
    void HandleRead(uint8_t* data, uint32_t size, sockaddr_in& peer);
    int64_t areaPixels(const TScrollForm* except) const;
    bool fits(const RScrollTitle_Info& info, const TScrollForm* replacing);
    void applyMoves();

    Settings settings_;
    platform::Log log_{"tickerband"};
    std::optional<platform::WindowPresence> presence_;
    TServerSocket_UDP UDPServerSocket_tm;
    // Main thread only: the listener posts, it never touches the list.
    std::vector<std::unique_ptr<TScrollForm>> List_Scroller_tm;
    TScrollForm::Options options_;
    QTimer moveTimer_;
    TickerStats stats_;
    uint64_t handled_ = 0;
};

}  // namespace ticker
