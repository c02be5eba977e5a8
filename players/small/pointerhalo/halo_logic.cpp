/*
 * Turns host messages and pointer positions into decisions that the caller carries out on the
 * window. Message fills the cursor table and sets size and visibility, Tick reads the table and
 * size to choose picture and place, and SecondTick flips the same visibility flag by counting
 * checks at rest.
 */
#include "players/small/pointerhalo/halo_logic.h"

namespace pointerhalo {

THaloLogic::EOrder THaloLogic::Message(int64_t wParam, int64_t lParam) {
    if (wParam == kVisibilityOrder && lParam == kHideOrder) {
        visible_ = false;
        return EOrder::Hide;
    }
    if (wParam == kVisibilityOrder && lParam == kShowOrder) {
        visible_ = true;
        return EOrder::Show;
    }
    if (lParam == kSizeOrder) {
        CursorSize_Iu4 = static_cast<uint32_t>(wParam);
        // Forgetting the shown cursor makes the next Tick return a picture in the new size, even
        // if the cursor stays the same.
        CurCursor_Iu4.reset();
        return EOrder::SizeChanged;
    }
    // Stands after the named orders, so a negative lParam that they did not take starts the timer,
    // and only once.
    if (lParam < 0) {
        if (timerStarted_) return EOrder::None;
        timerStarted_ = true;
        return EOrder::StartTimer;
    }
    if (lParam >= static_cast<int64_t>(kCursorSlots)) return EOrder::None;
    MousePonter_Iu4a[static_cast<size_t>(lParam)] = static_cast<uint32_t>(wParam);
    return EOrder::None;
}

THaloLogic::Step THaloLogic::Tick(int x, int y, uint32_t cursor) {
    Step step;
    if (++TopCount_In4 >= kRaiseEveryTicks) {
        TopCount_In4 = 0;
        step.raise = true;
    }
    const int side = pictureSide(CursorSize_Iu4);
    if (CurCursor_Iu4 && *CurCursor_Iu4 == cursor) {
        step.at = placeHalo(shape_, atPointer(*CurCursor_Iu4), x, y, side, CursorSize_Iu4);
        return step;
    }
    shape_ = shapeFor(MousePonter_Iu4a, cursor);
    // An unknown cursor shows the arrow, as the arrow's own cursor would.
    const uint32_t shown = shape_ == EHaloShape::Arrow ? MousePonter_Iu4a[1] : cursor;
    // For an unknown cursor this is slot 1's atom; where the two differ, the next tick comes
    // through here again.
    CurCursor_Iu4 = shown;
    step.newPicture = shape_;
    // Right after a change the waiting cursors and the drag, hand and help
    // cursors sit at the pointer too; the next step places them by their shape.
    const auto& t = MousePonter_Iu4a;
    const bool alsoAtPointer = shown != 0 && (shown == t[0] || shown == t[4] || shown == t[5] || shown == t[6]);
    step.at = placeHalo(shape_, atPointer(shown) || alsoAtPointer, x, y, side, CursorSize_Iu4);
    return step;
}

THaloLogic::EIdle THaloLogic::SecondTick(int x, int y) {
    const HaloPoint now{x, y};
    if (MousePos_rm && *MousePos_rm == now) {
        if (++PosCount_n32m > kRestingSeconds) {
            PosCount_n32m = 0;
            if (visible_) {
                visible_ = false;
                return EIdle::Hide;
            }
        }
        return EIdle::Stay;
    }
    MousePos_rm = now;
    PosCount_n32m = 0;
    if (visible_) return EIdle::Stay;
    visible_ = true;
    return EIdle::Show;
}

}  // namespace pointerhalo
