#pragma once
// The web players' messages to the host, matched to the proxies that started
// them: ready (290) names its viewer, page loaded (291) and the heartbeat name
// the player's window. The command port hands each one over on the main
// thread, where the proxies live; a proxy joins at its making and leaves at
// its end, so a message never reaches a freed one.
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/log.h"

namespace contents {

class TWebViewer;

class TWebLinks {
public:
    // Sends a datagram from the host's command port (the heartbeat answers).
    using Reply = std::function<bool(const sockaddr_in& to, std::span<const uint8_t> datagram)>;
    explicit TWebLinks(Reply reply);
    TWebLinks(const TWebLinks&) = delete;
    TWebLinks& operator=(const TWebLinks&) = delete;

    void add(TWebViewer* viewer);
    void remove(TWebViewer* viewer);

    void onReady(std::span<const uint8_t> message, const sockaddr_in& peer);
    void onPageLoaded(std::span<const uint8_t> message, const sockaddr_in& peer);
    void onHeartbeat(std::span<const uint8_t> message, const sockaddr_in& peer);

    struct Stats {
        uint64_t malformed = 0;       // a URL past the datagram's end, or too short
        uint64_t unknownViewer = 0;   // ready for a viewer without a web page
        uint64_t unknownWindow = 0;   // page loaded or heartbeat from a window no proxy has
        uint64_t closesSent = 0;      // deferred closes (700 Kind 200) to players of no viewer
    };
    const Stats& stats() const { return stats_; }

private:
    TWebViewer* byWindow(uint32_t window) const;

    Reply reply_;
    std::vector<TWebViewer*> viewers_;
    Stats stats_;
    platform::Log log_{"contents"};
};

}  // namespace contents
