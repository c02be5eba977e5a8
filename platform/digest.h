#pragma once
// Digests of byte strings: SHA-256 for stored password digests, and the
// upper-case hexadecimal MD5 text that the system uses as a file and text mark.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

using Sha256 = std::array<uint8_t, 32>;

Sha256 sha256(std::span<const uint8_t> data);
// 32 characters 0-9 and A-F.
std::string md5HexUpper(std::span<const uint8_t> data);

}  // namespace platform
