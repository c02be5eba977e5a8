#pragma once
// The console's messages on a host's control link, kept apart from the
// sockets: the login request and the full reply the server gives a
// multi-host console, the heartbeat and ready heads, the 32-byte commands
// that carry the login id.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "common/base/rect.h"

namespace console {

// Results of a login, also the lParam of 2074.
enum ELoginResult : int {
    kLoginOk = 1,
    kLoginAlready = 2,
    kLoginRefused = 0,        // reply SubType 2
    kLoginRefusedOther = -1,  // reply SubType 3
    kLoginProtocol = -2,
    kLoginNoConnection = -3,
    kLoginDropped = -4,       // posted by Logout only
};

constexpr size_t kLoginReplyFixedEnd = 88;  // the first counted string starts here
constexpr size_t kMacCharacters = 17;

// The login from a console: sender and Kind are the console's (the touch
// console logs in as 30015 with Kind 0).
std::vector<uint8_t> loginRequest(std::u16string_view user, std::u16string_view password,
                                  uint16_t sender = kComponentMultiConsole, uint8_t kind = 2);
// Ready (SubType 4) and heartbeat (SubType 5).
std::vector<uint8_t> sessionHead(uint16_t subType);
// A 32-byte message with the login id at 24.
std::vector<uint8_t> loginIdMessage(uint8_t kind, uint8_t mainType, uint16_t subType, uint64_t loginId,
                                    uint16_t session = 0, uint16_t sender = kComponentMultiConsole, uint8_t ack = 0);

struct LoginReply {
    uint64_t HostID_u64 = 0;
    uint64_t LoginID_u64 = 0;
    common::TRect DesktopRect_r;
    common::TRect WorkArea_r;
    uint8_t AppKind_u8 = 0, DktKind_u8 = 0, RegDevKind_u8 = 0, HideSplitLine_u8 = 0, CaseCycling_u8 = 0,
            CaseCycleKind_u8 = 0;
    int32_t ViewerColor_n32 = 0;
    int32_t WallColor_n32 = 0;
    // Version, executable, system, depot, web list, case list, cycle teams,
    // MAC; nullopt for an absent string (L of 2 or less), which keeps the
    // record's value.
    std::array<std::optional<std::u16string>, 8> Texts;
};

// The reply's head outcome: kLoginOk for an accepted head, else the result
// the login ends with (0, -1 or -2).
int loginHeadResult(std::span<const uint8_t> head);
// The whole accepted reply (head and body); nullopt when the body is shorter
// than its fixed fields or than the strings it declares.
std::optional<LoginReply> parseLoginReply(std::span<const uint8_t> message);
// The reply's MAC as the record keeps it: at most 17 characters.
std::u16string cutMac(std::u16string mac);

}  // namespace console
