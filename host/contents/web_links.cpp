#include "host/contents/web_links.h"

#include <algorithm>
#include <chrono>

#include "host/contents/web_player_commands.h"
#include "host/contents/web_viewer.h"

namespace contents {

using namespace std::chrono_literals;

TWebLinks::TWebLinks(Reply reply) : reply_(std::move(reply)) {}

void TWebLinks::add(TWebViewer* viewer) {
    if (viewer && std::find(viewers_.begin(), viewers_.end(), viewer) == viewers_.end()) viewers_.push_back(viewer);
}

void TWebLinks::remove(TWebViewer* viewer) { std::erase(viewers_, viewer); }

TWebViewer* TWebLinks::byWindow(uint32_t window) const {
    if (window == 0) return nullptr;
    for (TWebViewer* v : viewers_)
        if (v->Browser_WindowHandle_u32p() == window) return v;
    return nullptr;
}

void TWebLinks::onReady(std::span<const uint8_t> message, const sockaddr_in& peer) {
    const auto ready = readWebReady(message);
    if (!ready || ready->window == 0) {
        ++stats_.malformed;
        log_.warnEvery(30s, "web player ready of %zu bytes without a window, dropped", message.size());
        return;
    }
    for (TWebViewer* v : viewers_)
        if (v->viewerId() == ready->viewerId && v->started()) return v->takeReady(ready->window, peer);
    ++stats_.unknownViewer;
    log_.warnEvery(30s, "web player ready for viewer %llu, which shows no web page, ignored",
                   static_cast<unsigned long long>(ready->viewerId));
}

void TWebLinks::onPageLoaded(std::span<const uint8_t> message, const sockaddr_in&) {
    const auto loaded = readWebPageLoaded(message);
    if (!loaded) {
        ++stats_.malformed;
        log_.warnEvery(30s, "web player page-loaded message of %zu bytes whose URL does not fit it, dropped",
                       message.size());
        return;
    }
    if (TWebViewer* v = byWindow(loaded->window)) return v->takePageLoaded(loaded->url);
    ++stats_.unknownWindow;
}

void TWebLinks::onHeartbeat(std::span<const uint8_t> message, const sockaddr_in& peer) {
    const auto window = readWebHeartbeatWindow(message);
    if (!window) {
        ++stats_.malformed;
        return;
    }
    if (TWebViewer* v = byWindow(*window)) {
        v->takeHeartbeat(peer);
        reply_(peer, webHeartbeatReply(message, v->viewerId(), v->token()));
        return;
    }
    // Its viewer is gone: the player closes on the second of these.
    ++stats_.unknownWindow;
    const auto close = webCommand(kWebClose, kWebDeferredClose);
    reply_(peer, close);
    reply_(peer, close);
    ++stats_.closesSent;
}

}  // namespace contents
