#pragma once
// What the HTTP case caller sends the host's window by copy-data: a 12-byte
// heartbeat, and a 76-byte call of a case by name. Little-endian:
//   0 u16 sign 1556   2 u8 version 16   3 u8 kind 5   4 u32 size   8 u32 command
//  12 64 bytes: the case name (call only), UTF-8 ending with a zero byte
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr uint16_t C_HTTPServer_Sign = 1556;
constexpr size_t kCaseCallerHeadBytes = 12;
constexpr size_t kCaseCallBytes = 76;
constexpr size_t kCaseCallNameBytes = 64;

enum class ECaseCallerCommand : uint32_t { Heartbeat = 0, CallCase = 1 };

std::vector<uint8_t> encodeCaseCallerHeartbeat();
// The name is cut to at most 63 bytes, at a character boundary.
std::vector<uint8_t> encodeCaseCall(std::string_view utf8Name);

struct RCaseCallerMessage {
    ECaseCallerCommand command = ECaseCallerCommand::Heartbeat;
    std::string name;  // CallCase only
};
// nullopt for anything but the two records exactly: another size, sign,
// command, size field, or a name without its zero byte.
std::optional<RCaseCallerMessage> decodeCaseCallerMessage(std::span<const uint8_t> bytes);
