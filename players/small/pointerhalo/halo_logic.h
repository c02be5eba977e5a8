#pragma once
// The pointer overlay's state, apart from its window: the host's teaching
// messages (1124), the 10 ms step that follows the pointer and picks the
// picture, and the once-a-second check that hides a resting pointer.
#include <cstdint>
#include <limits>
#include <optional>

#include "players/small/pointerhalo/halo_shapes.h"

namespace pointerhalo {

constexpr int kMsgTeachCursor = 1124;
constexpr int64_t kVisibilityOrder = 10000000;
constexpr int64_t kHideOrder = -10000000;
constexpr int64_t kShowOrder = -10000001;
constexpr int64_t kSizeOrder = -100;
constexpr int kRaiseEveryTicks = 6;
constexpr int kRestingSeconds = 10;  // hidden at the check after these

class THaloLogic {
public:
    enum class EOrder { None, Hide, Show, SizeChanged, StartTimer };
    EOrder Message(int64_t wParam, int64_t lParam);

    struct Step {
        bool raise = false;
        std::optional<EHaloShape> newPicture;  // set when the picture changes
        HaloPoint at;
    };
    // The 10 ms tick with the pointer and its cursor's name atom.
    Step Tick(int x, int y, uint32_t cursor);

    // The 1000 ms check with the pointer's place: Hide after kRestingSeconds
    // + 1 checks at rest, Show when it moved while hidden, else nothing.
    enum class EIdle { Stay, Hide, Show };
    EIdle SecondTick(int x, int y);

    bool visible() const { return visible_; }
    bool timerStarted() const { return timerStarted_; }
    uint32_t cursorSize() const { return CursorSize_Iu4; }
    EHaloShape shape() const { return shape_; }
    const CursorTable& table() const { return MousePonter_Iu4a; }

private:
    bool atPointer(uint32_t shown) const { return shown == MousePonter_Iu4a[1]; }

    CursorTable MousePonter_Iu4a{};
    uint32_t CursorSize_Iu4 = 0;
    // The cursor whose picture is shown; none at first, so the first step picks one.
    std::optional<uint32_t> CurCursor_Iu4;
    EHaloShape shape_ = EHaloShape::Arrow;
    int TopCount_In4 = 0;
    bool visible_ = true;
    bool timerStarted_ = false;
    std::optional<HaloPoint> MousePos_rm;
    int PosCount_n32m = 0;
};

}  // namespace pointerhalo
