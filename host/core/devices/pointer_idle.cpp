#include "host/core/devices/pointer_idle.h"

#include <cstdlib>

PointerIdle::Step PointerIdle::tick(common::TPoint now) {
    // Both axes: a pointer swept straight across the wall is in use, not still.
    const int64_t dx = std::llabs(int64_t{now.X} - MousePoint_rm.X);
    const int64_t dy = std::llabs(int64_t{now.Y} - MousePoint_rm.Y);
    MousePoint_rm = now;
    Step step{dx <= kStillPixels && dy <= kStillPixels, false};
    if (!step.still) {
        MouseStaticCount_u32m = 0;
        return step;
    }
    if (MouseStaticCount_u32m <= kTicksBeforeHiding) ++MouseStaticCount_u32m;
    if (MouseStaticCount_u32m > kTicksBeforeHiding) {
        step.hideSign = true;
        MouseStaticCount_u32m = 0;
    }
    return step;
}
