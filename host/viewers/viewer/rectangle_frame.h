#pragma once
// A rectangle outline drawn as four thin panels on a parent, so that it marks
// a viewer (the current viewer, the split-and-join band, the rubber band of a
// new viewer) without owning a window that would cover the viewer. The
// bounds are the outer rectangle in the parent's client coordinates; the
// panels lie inside it. Main thread only.
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>

#include "host/panel/kit/panel.h"
#include "host/viewers/geometry/rect.h"

class QWidget;
class QWindow;

namespace viewers {

class TRectangleFrame {
public:
    enum Edge { LeftEdge = 0, TopEdge = 1, RightEdge = 2, BottomEdge = 3 };  // also the panels' tags

    // Hidden, border 1, 0, 0, 24 x 24, lime; the panels let the mouse through.
    TRectangleFrame(QWidget* Parent_ti, bool AlphaBlend_b8i);
    virtual ~TRectangleFrame();
    TRectangleFrame(const TRectangleFrame&) = delete;
    TRectangleFrame& operator=(const TRectangleFrame&) = delete;

    int32_t Left_n32p() const;
    int32_t Top_n32p() const;
    int32_t Width_n32p() const;
    int32_t Height_n32p() const;
    void SetLeft_n32p(int32_t v);
    void SetTop_n32p(int32_t v);
    void SetWidth_n32p(int32_t v);
    void SetHeight_n32p(int32_t v);
    TRect BoundsRect_rp() const;
    void SetBoundsRect_rp(const TRect& R);
    uint8_t BorderWidth_u8p() const;
    void SetBorderWidth_u8p(uint8_t v);  // keeps the outer rectangle
    int32_t Color_n32p() const;          // 0x00BBGGRR
    void SetColor_n32p(int32_t color);
    QWidget* Parent_tp() const { return Parent_tm; }
    void SetParent_tp(QWidget* parent);
    uintptr_t ParentByHWND_u32p() const { return ParentByHWND_u32m; }
    // Places the panels in a foreign window; false when the platform cannot
    // reach that window (the panels then stay where they were).
    bool SetParentByHWND_u32p(uintptr_t handle);
    bool Visible_b8p() const { return Visible_b8m; }
    void SetVisible_b8p(bool visible);
    bool Enabled_b8p() const;
    void SetEnabled_b8p(bool enabled);
    void Show() { SetVisible_b8p(true); }
    void Hide() { SetVisible_b8p(false); }
    void BringToFront();
    void SendToBack();

    const panel::TPanel& panel(Edge edge) const { return *panels_[edge]; }

    TPoint CursorPoint_rm;
    int32_t Tag_n32c = 0;
    int32_t Index_n32c = 0;
    void* Data_pc = nullptr;  // the viewer marked

private:
    panel::TPanel& p(Edge edge) const { return *panels_[edge]; }
    template <class F>
    void each(F f) {
        for (auto& panel : panels_)
            if (panel)
                f(*panel);
    }

    QWidget* Parent_tm = nullptr;
    uintptr_t ParentByHWND_u32m = 0;
    bool Visible_b8m = false;
    // Guarded for the destructor only: the parent deletes its children when it
    // goes first, and a frame is not used after its parent has gone.
    std::array<QPointer<panel::TPanel>, 4> panels_;
    std::unique_ptr<QWindow> foreignParent_;
};

}  // namespace viewers
