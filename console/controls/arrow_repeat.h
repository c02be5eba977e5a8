#pragma once
// The number box's held arrow: each timer tick steps once; the click that
// ends the press steps only when no tick did, so a hold never gets one more
// step on release.
#include <cstdint>

namespace console {

class ArrowRepeat {
public:
    void press(int32_t step) {
        step_ = step;
        ticks_ = 0;
    }
    int32_t tick() {
        ++ticks_;
        return step_;
    }
    // The step the click that ends the press adds.
    int32_t click() const { return ticks_ == 0 ? step_ : 0; }
    int32_t ticks() const { return ticks_; }

private:
    int32_t step_ = 0;
    int32_t ticks_ = 0;
};

}  // namespace console
