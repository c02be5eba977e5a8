#pragma once
// The console link's messages as the console server builds and reads them,
// kept apart from the sockets so that each layout is checked on its own.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "controlserver/consoles/net_server_links.h"

namespace netserver {

struct LoginRequest {
    std::u16string userName;
    std::u16string password;  // used for the check only: never kept, never logged
};

// nullopt unless the message is a login (sign, MainType 0, SubType 0) with
// both counted strings inside its Size.
std::optional<LoginRequest> parseLoginRequest(std::span<const uint8_t> message);
// The multi-host console asks for the host id, the rectangles and the MAC.
bool wantsFullLoginReply(const RMessageHead_Head& request);
std::vector<uint8_t> loginRefusal(const RMessageHead_Head& request);
std::vector<uint8_t> loginAcceptance(const RMessageHead_Head& request, const HostLoginInfo& host,
                                     uint64_t loginId, std::u16string_view mac);

std::vector<uint8_t> languageReply(const RMessageHead_Head& request, const HostLoginInfo& host);   // 470 -> 220
std::vector<uint8_t> limitWallReply(const RMessageHead_Head& request, const HostLoginInfo& host);  // 471 -> 219

// A remote-view range: Left and Top at least 0, width and height rounded to
// multiples of 8 and cut to the limit wall; nullopt when either is below 1 or
// an edge lies outside the 16-bit coordinates of the display.
std::optional<Rect32> remoteViewRange(const Rect32& asked, const Rect32& limitWall);
// The 32-byte answer to 553: the request's first 32 bytes with Size 32, the
// sub type, sender and receiver swapped and value at 24 (granted: SubType 553
// and the range id; refused: SubType 1999 and the request's own bytes).
std::vector<uint8_t> remoteViewAnswer(std::span<const uint8_t> request, uint16_t subType,
                                      std::optional<uint64_t> valueAt24);

// Wall commands forwarded to the host as they came (Receiver 30006).
bool isForwardedCommand(uint16_t subType);

// Little-endian field reads inside a message; 0 past its end.
uint64_t u64At(std::span<const uint8_t> m, size_t offset);
uint32_t u32At(std::span<const uint8_t> m, size_t offset);
uint8_t u8At(std::span<const uint8_t> m, size_t offset);
void putU16(std::vector<uint8_t>& m, size_t offset, uint16_t v);
void putU64(std::vector<uint8_t>& m, size_t offset, uint64_t v);

// Head offsets.
constexpr size_t kAtSize = 4;
constexpr size_t kAtAck = 8;
constexpr size_t kAtSubType = 10;
constexpr size_t kAtSender = 14;
constexpr size_t kAtReceiver = 16;

}  // namespace netserver
