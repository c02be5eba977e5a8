#pragma once
// What the host sends the web player (component 30010) and what the player
// sends back, as bytes. Kept apart from the proxy so the command port's rows
// and the tests read the same layouts. The 24-byte command builder is the
// web player's own: other players' proxies carry their own numbers.
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace contents {

enum EWebCommand : uint16_t {
    kWebClose = 700,
    kWebShowUrl = 701,
    kWebRelayout = 704,
    kWebEditMode = 705,
    kWebStopScroll = 708,
    kWebScrollLeft = 709,
    kWebScrollRight = 710,
    kWebScrollUp = 711,
    kWebScrollDown = 712,
    kWebLockPage = 713,
    kWebShowScrollBars = 714,
    kWebHideScrollBars = 715,
    kWebNewViewerId = 716,
};
constexpr uint16_t kWebReady = 290;
constexpr uint16_t kWebPageLoaded = 291;
constexpr size_t kWebReadyBytes = 40;
constexpr size_t kWebPageLoadedMinBytes = 44;  // an empty URL: its length and NUL
constexpr size_t kWebHeartbeatMinBytes = 28;   // the window at 24
constexpr size_t kWebHeartbeatReplyBytes = 40;
constexpr uint8_t kWebDeferredClose = 200;  // Kind of the close a heartbeat of no viewer gets

// A command without body: MainType 2, version 32, session 1, host to web player.
std::vector<uint8_t> webCommand(uint16_t subType, uint8_t kind = 0);
// 701: the URL as a counted string at 24; Size 28 + 2 x characters.
std::vector<uint8_t> webShowUrl(std::u16string_view url, uint8_t kind);
// 716: the viewer id at 24; Size 32.
std::vector<uint8_t> webNewViewerId(uint64_t viewerId);
// The host's answer to a heartbeat: its head with Size 40, sender and
// receiver swapped, then the viewer id and the player's user token.
std::vector<uint8_t> webHeartbeatReply(std::span<const uint8_t> heartbeat, uint64_t viewerId, uint32_t token);

struct RWebReady {
    uint32_t window = 0;
    uint64_t viewerId = 0;
};
struct RWebPageLoaded {
    uint32_t window = 0;
    uint64_t viewerId = 0;
    std::u16string url;
};
// nullopt for a message too short for its fields, or whose URL length runs
// past the datagram (or is odd, or has no room for its NUL).
std::optional<RWebReady> readWebReady(std::span<const uint8_t> message);
std::optional<RWebPageLoaded> readWebPageLoaded(std::span<const uint8_t> message);
std::optional<uint32_t> readWebHeartbeatWindow(std::span<const uint8_t> message);

}  // namespace contents
