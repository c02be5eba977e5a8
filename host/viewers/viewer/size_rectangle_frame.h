#pragma once
// Eight square grips on the edges and corners of a rectangle (the sizing frame
// around a free viewer). A left-button drag on a grip becomes that grip's drag
// event with the cursor's travel since the last step the owner accepted, so an
// owner that refuses a step (below a size limit or its step) gets the whole
// accumulated travel next time. Main thread only.
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

#include "host/panel/kit/panel.h"
#include "host/viewers/geometry/rect.h"

class QMouseEvent;
class QWidget;

namespace viewers {

class TSizeRectangleFrame;

// True: the movement was taken, the next step counts from here.
using TSizeFrameDragEvent = std::function<bool(TSizeRectangleFrame& Sender, int32_t X_n32i, int32_t Y_n32i)>;
// Button, shift state and the position in the grip's own coordinates.
using TSizeFrameMouseEvent = std::function<void(TSizeRectangleFrame& Sender, Qt::MouseButton Button,
                                                Qt::KeyboardModifiers Shift, int32_t X, int32_t Y)>;

class TSizeRectangleFrame {
public:
    // The grips' tags: how a grip's mouse handler knows which event it drives.
    enum Grip { Left = 0, Top = 1, Right = 2, Bottom = 3, LeftTop = 4, RightTop = 5, RightBottom = 6, LeftBottom = 7 };
    static constexpr int kGripCount = 8;

    TSizeRectangleFrame();  // grips without parent; owners call SetParent first
    virtual ~TSizeRectangleFrame();
    TSizeRectangleFrame(const TSizeRectangleFrame&) = delete;
    TSizeRectangleFrame& operator=(const TSizeRectangleFrame&) = delete;

    // Gives the grips their parent and resets the frame: hidden, not sizing,
    // step 4, no events, 0, 0, 72, 72 with 24-pixel grips.
    void SetParent(QWidget* parent);
    QWidget* Parent() const { return Parent_tm; }

    int32_t Left_n32p() const { return BoundsRect_rm.Left; }
    int32_t Top_n32p() const { return BoundsRect_rm.Top; }
    int32_t Width_n32p() const { return BoundsRect_rm.Width(); }
    int32_t Height_n32p() const { return BoundsRect_rm.Height(); }
    void SetLeft_n32p(int32_t v);    // moves, keeping the size
    void SetTop_n32p(int32_t v);
    void SetWidth_n32p(int32_t v);   // resizes, keeping left and top
    void SetHeight_n32p(int32_t v);
    TRect BoundsRect_rp() const { return BoundsRect_rm; }
    void SetBoundsRect_rp(const TRect& R);

    uint8_t PatSize_u8p() const;
    void SetPatSize_u8p(uint8_t v);
    uint8_t PatBorderWidth_u8p() const;
    void SetPatBorderWidth_u8p(uint8_t v);
    int32_t PatColor_n32p() const;
    void SetPatColor_n32p(int32_t color);
    int32_t PatBorderColor_n32p() const;
    void SetPatBorderColor_n32p(int32_t color);
    bool AlphaBlend_b8p() const;
    void SetAlphaBlend_b8p(bool on);
    uint8_t AlphaBlendValue_u8p() const;
    void SetAlphaBlendValue_u8p(uint8_t value);
    bool Enabled_b8p() const;
    void SetEnabled_b8p(bool enabled);
    bool Visible_b8p() const { return Visible_b8m; }
    void SetVisible_b8p(bool visible);
    void Show();
    void Hide() { SetVisible_b8p(false); }
    void BringToFront();
    void SendToBack();
    int32_t MoveStep_n32p() const { return MoveStep_n32m; }
    void SetMoveStep_n32p(int32_t step) { MoveStep_n32m = step; }
    bool Sizing_b8p() const { return Sizing_b8m; }
    void SetSizing_b8p(bool sizing) { Sizing_b8m = sizing; }

    const panel::TPanel& grip(Grip g) const { return *grips_[g]; }

    TSizeFrameDragEvent OnDrag_Left_fm, OnDrag_Top_fm, OnDrag_Right_fm, OnDrag_Bottom_fm;
    TSizeFrameDragEvent OnDrag_LeftTop_fm, OnDrag_RightTop_fm, OnDrag_LeftBottom_fm, OnDrag_RightBottom_fm;
    TSizeFrameMouseEvent OnDrag_MouseDown_fm, OnDrag_MouseUp_fm;

    int32_t Tag_n32c = 0;
    int32_t Index_n32c = 0;
    void* Data_pc = nullptr;  // the viewer being sized

private:
    panel::TPanel& g(int i) const { return *grips_[i]; }
    template <class F>
    void each(F f) {
        for (auto& grip : grips_)
            if (grip)
                f(*grip);
    }
    void setDefaults();
    void clearEvents();
    TSizeFrameDragEvent& dragEvent(int tag);
    void gripDown(panel::TPanel& grip, QMouseEvent& e);
    void gripMove(panel::TPanel& grip, QMouseEvent& e);
    void gripUp(panel::TPanel& grip, QMouseEvent& e);

    QWidget* Parent_tm = nullptr;
    bool Visible_b8m = false;
    TRect BoundsRect_rm;
    TPoint CursorPoint_rm;  // screen position at the last accepted step
    int32_t MoveStep_n32m = 4;
    bool Sizing_b8m = false;
    // Guarded for the destructor only, as in TRectangleFrame.
    std::array<QPointer<panel::TPanel>, kGripCount> grips_;
};

}  // namespace viewers
