#pragma once
// The helpers' link thread with the host on 127.0.0.1:36963: a 24-byte
// heartbeat (9/6004) at most every 5 s so the host learns where to send, the
// status report whenever the window's state changed, and the host's commands.
// Commands are taken only from the loopback address and only with the
// system's sign; the handlers run on the link thread and must post their work
// to the main thread. The watchdog ends the program when the host is gone.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/base/rect.h"
#include "common/net/udp_client.h"
#include "players/small/helperbase/helper_command_line.h"
#include "sharing/base/player_watchdog.h"

namespace helper {

constexpr uint16_t kHostPlayerPort = 36963;
constexpr uint16_t kHeartbeatSubType = 6004;

struct HelperStatus {
    uint8_t opacity = 255;
    common::TPoint position;
    std::u16string city;  // only in reports with a city
};

struct LinkConfig {
    uint16_t component = 0;      // Sender of everything this helper sends
    uint16_t statusSubType = 0;  // 320 clock, 330 weather
    ECityField city = ECityField::Without;
    uint16_t hostPort = kHostPlayerPort;
    std::chrono::milliseconds heartbeatPeriod{5000};
    sharing::WatchdogCounts watchdog;
    bool watchHost = true;
};

struct LinkCommand {
    uint16_t subType;
    size_t minBytes;
    std::function<void(std::span<const uint8_t> datagram)> handle;  // on the link thread
};

// The two commands both helpers take alike, read here and handed on (on the
// link thread): the opacity in Value_n16's low byte, the position as X and Y
// after the head.
LinkCommand opacityCommand(uint16_t subType, std::function<void(uint8_t opacity)> apply);
LinkCommand positionCommand(uint16_t subType, std::function<void(common::TPoint wanted)> apply);

// The report: 34 bytes (opened, opacity, X, Y), with a city 38 + 2 x characters.
std::vector<uint8_t> buildHelperStatus(const LinkConfig& config, const HelperStatus& status);
std::vector<uint8_t> buildHelperHeartbeat(uint16_t component);

class THelperLink {
public:
    THelperLink(LinkConfig config, std::vector<LinkCommand> commands,
                sharing::TPlayerWatchdog::HostGone onHostGone = {});
    // Stops and joins the thread (within one receive wait).
    ~THelperLink();
    THelperLink(const THelperLink&) = delete;
    THelperLink& operator=(const THelperLink&) = delete;

    // The state the window shows now; sent as the next report. Any thread.
    void publish(HelperStatus status);
    uint64_t dropped() const { return dropped_; }

private:
    void run();
    void sendReportIfUpdated();
    void receiveOne(std::chrono::milliseconds wait);

    const LinkConfig config_;
    const std::vector<LinkCommand> commands_;
    TClientSocket_UDP socket_;
    std::mutex mutex_;  // guards status_ and updated_
    HelperStatus status_;
    bool updated_ = false;
    std::atomic<uint64_t> dropped_{0};
    std::atomic<bool> stop_{false};
    std::unique_ptr<sharing::TPlayerWatchdog> watchdog_;
    std::thread thread_;
};

}  // namespace helper
