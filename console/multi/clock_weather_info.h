#pragma once
// The state a host last reported of its LED clock (320) and weather panel
// (330), kept per host record under the host manager's lock: a report of one
// wall never stands for another.
#include <array>
#include <cstdint>
#include <string>

#include "common/base/rect.h"

namespace console {

// No position reported yet.
constexpr int32_t kNoPosition = 0x7FFFFFFE;
// The weather panel's city: 64 characters with the NUL, so 63 of name.
constexpr size_t kCityMaxChars = 63;

struct RClockerInfo {
    bool Opened_b8 = false;
    uint8_t AlphaBlend_u8 = 0;
    common::TPoint Position_r{kNoPosition, kNoPosition};
};

struct RWeatherShowerInfo {
    bool Opened_b8 = false;
    uint8_t AlphaBlend_u8 = 0;
    common::TPoint Position_r{kNoPosition, kNoPosition};
    std::u16string City_ac16;  // at most kCityMaxChars
};

}  // namespace console
