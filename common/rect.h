#pragma once
// A rectangle of desktop pixels, right and bottom exclusive.
#include <cstdint>

namespace common {

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TRect&) const = default;
};

}  // namespace common
