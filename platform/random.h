#pragma once
// Random bytes from the kernel's generator, for salts and one-time keys.
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// False when the generator could not deliver (the buffer is then unusable).
bool randomBytes(std::span<uint8_t> out);
// A random 64-bit value; nullopt when the generator failed.
std::optional<uint64_t> randomU64();

}  // namespace platform
