#pragma once
// Whether the wall PC's pointer stays still, one watchdog tick (1 s) at a
// time: after more than 10 still ticks the active-viewer sign is hidden, and
// the count starts again.
#include <cstdint>

#include "common/base/rect.h"

class PointerIdle {
public:
    struct Step {
        bool still;     // moved by at most kStillPixels on both axes since the last tick
        bool hideSign;  // the active-viewer sign goes now
    };
    static constexpr int32_t kStillPixels = 5;
    static constexpr uint32_t kTicksBeforeHiding = 10;

    explicit PointerIdle(common::TPoint start) : MousePoint_rm(start) {}
    Step tick(common::TPoint now);
    uint32_t MouseStaticCount_u32p() const { return MouseStaticCount_u32m; }

private:
    uint32_t MouseStaticCount_u32m = 0;
    common::TPoint MousePoint_rm;
};
