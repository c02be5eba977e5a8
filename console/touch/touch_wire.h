#pragma once
// The touch console's messages on its control link: the login request, the
// short reply the control server gives a touch console, the session heads
// and the 32-byte messages that carry the login id.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/message.h"

namespace console::touch {

constexpr size_t kLoginBodyFixedSize = 24;  // the first counted string starts here

std::vector<uint8_t> loginRequest(std::u16string_view user, std::u16string_view password);
// Ready (SubType 4) and heartbeat (SubType 5).
std::vector<uint8_t> sessionHead(uint16_t subType);
// A 32-byte message with the login id at 24.
std::vector<uint8_t> loginIdMessage(uint8_t mainType, uint16_t subType, uint64_t loginId, uint8_t ack = 0);

struct LoginReply {
    uint64_t LoginID_u64 = 0;
    uint8_t AppKind_u8 = 0, DktKind_u8 = 0, RegDevKind_u8 = 0, HideSplitLine_u8 = 0, CaseCycling_u8 = 0,
            CaseCycleKind_u8 = 0;
    int32_t ViewerColor_n32 = 0;
    int32_t WallColor_n32 = 0;
    // Version, executable, system, depot, web list, case list, cycle teams;
    // a string the body does not hold is empty.
    std::array<std::u16string, 7> Texts;
};

// The body after an accepted head; nullopt when it lacks its fixed fields.
std::optional<LoginReply> parseLoginBody(std::span<const uint8_t> body);

}  // namespace console::touch
