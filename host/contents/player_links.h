#pragma once
// Heartbeats of the players link them to their proxies: the viewer named in
// the heartbeat is looked up on the main thread, where the viewers and their
// proxies live, so a freed proxy is never reached. A heartbeat that finds no
// proxy of its kind, or whose user value is not its proxy's token, tells the
// player to quit; none is acted on while a case is being laid out.
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <span>

namespace viewers {
class TWindowViewerFace;
class TWindowViewer;
}  // namespace viewers

namespace contents {

class TMediaFilePlayer;
class TImageShower;

struct PlayerLinkEnvironment {
    viewers::TWindowViewerFace* face = nullptr;
    std::function<bool()> caseShowing;  // TWindowViewerFace::CaseShowing_b8p
    // From the host's command socket to a player that has no proxy to speak for it.
    std::function<void(const sockaddr_in& to, std::span<const uint8_t> message)> reply;
};

struct PlayerLinkStats {
    uint64_t linked = 0, orphaned = 0, replacedIgnored = 0, otherWindow = 0, duringCase = 0, malformed = 0;
};

class PlayerLinks {
public:
    explicit PlayerLinks(PlayerLinkEnvironment env) : env_(std::move(env)) {}
    // Whole datagrams as the command port received them, main thread.
    void mediaHeartbeat(std::span<const uint8_t> message, const sockaddr_in& source);
    void pictureHeartbeat(std::span<const uint8_t> message, const sockaddr_in& source);
    const PlayerLinkStats& stats() const { return stats_; }

private:
    PlayerLinkEnvironment env_;
    PlayerLinkStats stats_;
};

// The proxy a viewer shows, when it is of that kind (nullptr otherwise).
TMediaFilePlayer* mediaPlayerOf(viewers::TWindowViewer* viewer);
TImageShower* imageShowerOf(viewers::TWindowViewer* viewer);

}  // namespace contents
