#pragma once
/* The stream unit head that camlink carries and camrender decodes: 36 bytes,
 * little-endian. A stream starts with a "HEAD" unit; frames follow as
 * "A_FR" (audio), "I_FR", "P_FR", "B_FR" (video), their payload after the head. */
#include <stdint.h>

#define CAM_UNIT_HEAD_BYTES 36u

typedef struct CamUnitHead {
    char tag[4];
    uint32_t unitLength; /* head included */
    uint32_t codec;      /* FFmpeg's codec id */
    uint32_t width;
    uint32_t height;
    uint64_t timeMs;
    uint8_t spare[8];
} CamUnitHead;

#ifdef __cplusplus
#include <cstring>
#include <optional>
#include <vector>

namespace camstream {

inline void putLe(uint8_t* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint64_t getLe(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

// The head followed by payload.
inline std::vector<uint8_t> buildUnit(const char tag[4], uint32_t codec, uint32_t width, uint32_t height,
                                      uint64_t timeMs, const uint8_t* payload, size_t size) {
    std::vector<uint8_t> unit(CAM_UNIT_HEAD_BYTES, 0);
    std::memcpy(unit.data(), tag, 4);
    putLe(unit.data() + 4, CAM_UNIT_HEAD_BYTES + size, 4);
    putLe(unit.data() + 8, codec, 4);
    putLe(unit.data() + 12, width, 4);
    putLe(unit.data() + 16, height, 4);
    putLe(unit.data() + 20, timeMs, 8);
    if (size) unit.insert(unit.end(), payload, payload + size);
    return unit;
}

// The head of a unit of size bytes; nullopt when it is short or its length
// is not within what was given.
inline std::optional<CamUnitHead> parseUnit(const uint8_t* data, size_t size) {
    if (!data || size < CAM_UNIT_HEAD_BYTES) return std::nullopt;
    CamUnitHead h{};
    std::memcpy(h.tag, data, 4);
    h.unitLength = static_cast<uint32_t>(getLe(data + 4, 4));
    h.codec = static_cast<uint32_t>(getLe(data + 8, 4));
    h.width = static_cast<uint32_t>(getLe(data + 12, 4));
    h.height = static_cast<uint32_t>(getLe(data + 16, 4));
    h.timeMs = getLe(data + 20, 8);
    std::memcpy(h.spare, data + 28, 8);
    if (h.unitLength < CAM_UNIT_HEAD_BYTES || h.unitLength > size) return std::nullopt;
    return h;
}

inline bool tagIs(const CamUnitHead& h, const char* tag) { return std::memcmp(h.tag, tag, 4) == 0; }

}  // namespace camstream
#endif
