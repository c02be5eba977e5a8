#pragma once
// The 208-byte head that every server message of the client begins with,
// little-endian, zero-filled before use.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "libs/camera/include/camstream.h"

namespace camclient {

constexpr size_t kHeadBytes = 208;
constexpr uint32_t kHeadKind = 243;
constexpr size_t kKindAt = 0;
constexpr size_t kTargetAt = 8;
constexpr size_t kTargetChars = 63;
constexpr size_t kUserAt = 72;
constexpr size_t kPasswordAt = 136;
constexpr size_t kCredentialChars = 51;
constexpr size_t kArgumentAt = 128;
constexpr size_t kStampAt = 132;
constexpr size_t kResultAt = 200;
constexpr size_t kTypeAt = 204;

inline void putText(uint8_t* head, size_t at, const std::string& text, size_t maxChars) {
    std::memcpy(head + at, text.data(), std::min(text.size(), maxChars));
}
inline std::string getText(const uint8_t* head, size_t at, size_t maxChars) {
    const char* p = reinterpret_cast<const char*>(head + at);
    return std::string(p, strnlen(p, maxChars));
}
inline uint32_t getU32(const uint8_t* head, size_t at) { return static_cast<uint32_t>(camstream::getLe(head + at, 4)); }
inline void putU32(uint8_t* head, size_t at, uint32_t v) { camstream::putLe(head + at, v, 4); }

// The client stamp: the time in seconds at the first use, for the whole process.
uint32_t clientStamp();
// The answer a server gives to a stamp: the 32-bit wrap-around product with
// the multiplier shared with it (CAMSDK_STAMP_MULTIPLIER, else the default).
uint32_t stampAnswer(uint32_t stamp);

}  // namespace camclient
