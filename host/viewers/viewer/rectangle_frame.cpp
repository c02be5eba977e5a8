#include "host/viewers/viewer/rectangle_frame.h"

#include <QWidget>
#include <QWindow>

#include <cstdint>

#include "host/panel/kit/tcolor.h"
#include "platform/log.h"

namespace viewers {

namespace {
platform::Log& frameLog() {
    static platform::Log log("frames");
    return log;
}
int32_t right(const panel::TPanel& p) { return p.Left() + p.Width(); }
int32_t bottom(const panel::TPanel& p) { return p.Top() + p.Height(); }
}  // namespace

TRectangleFrame::TRectangleFrame(QWidget* Parent_ti, bool AlphaBlend_b8i) : Parent_tm(Parent_ti) {
    for (int i = 0; i < 4; ++i) {
        auto* panel = new panel::TPanel(Parent_ti);
        panel->Tag = i;
        panel->unsetCursor();
        panel->SetEnabled(false);
        panel->SetAlphaBlend_b8p(AlphaBlend_b8i);
        panel->SetAlphaBlendValue_u8p(254);
        panels_[i] = panel;
    }
    SetBorderWidth_u8p(1);
    SetBoundsRect_rp({0, 0, 24, 24});
    SetColor_n32p(panel::clLime);
    SetVisible_b8p(false);
}

TRectangleFrame::~TRectangleFrame() {
    for (auto& panel : panels_)
        delete panel.data();  // a panel its parent already took is null here
}

int32_t TRectangleFrame::Left_n32p() const { return p(LeftEdge).Left(); }
int32_t TRectangleFrame::Top_n32p() const { return p(TopEdge).Top(); }
int32_t TRectangleFrame::Width_n32p() const { return BoundsRect_rp().Width(); }
int32_t TRectangleFrame::Height_n32p() const { return BoundsRect_rp().Height(); }

TRect TRectangleFrame::BoundsRect_rp() const {
    return {p(LeftEdge).Left(), p(TopEdge).Top(), right(p(RightEdge)), bottom(p(BottomEdge))};
}

void TRectangleFrame::SetBoundsRect_rp(const TRect& R) {
    auto& l = p(LeftEdge);
    auto& t = p(TopEdge);
    auto& r = p(RightEdge);
    auto& b = p(BottomEdge);
    l.setGeometry(R.Left, R.Top, l.Width(), R.Height());
    t.setGeometry(R.Left, R.Top, R.Width(), t.Height());
    r.setGeometry(right(t) - r.Width(), R.Top, r.Width(), R.Height());
    b.setGeometry(R.Left, bottom(l) - b.Height(), R.Width(), b.Height());
}

void TRectangleFrame::SetLeft_n32p(int32_t v) {
    p(LeftEdge).SetLeft(v);
    p(TopEdge).SetLeft(v);
    p(BottomEdge).SetLeft(v);
    p(RightEdge).SetLeft(right(p(TopEdge)) - p(RightEdge).Width());
}

void TRectangleFrame::SetTop_n32p(int32_t v) {
    p(TopEdge).SetTop(v);
    p(LeftEdge).SetTop(v);
    p(RightEdge).SetTop(v);
    p(BottomEdge).SetTop(bottom(p(LeftEdge)) - p(BottomEdge).Height());
}

void TRectangleFrame::SetWidth_n32p(int32_t v) {
    p(TopEdge).SetWidth(v);
    p(BottomEdge).SetWidth(v);
    p(RightEdge).SetLeft(right(p(TopEdge)) - p(RightEdge).Width());
}

void TRectangleFrame::SetHeight_n32p(int32_t v) {
    p(LeftEdge).SetHeight(v);
    p(RightEdge).SetHeight(v);
    p(BottomEdge).SetTop(bottom(p(LeftEdge)) - p(BottomEdge).Height());
}

uint8_t TRectangleFrame::BorderWidth_u8p() const {
    return static_cast<uint8_t>(p(LeftEdge).Width());
}

void TRectangleFrame::SetBorderWidth_u8p(uint8_t v) {
    const TRect outer = BoundsRect_rp();
    p(LeftEdge).SetWidth(v);
    p(RightEdge).SetWidth(v);
    p(TopEdge).SetHeight(v);
    p(BottomEdge).SetHeight(v);
    SetBoundsRect_rp(outer);
}

int32_t TRectangleFrame::Color_n32p() const { return p(LeftEdge).Color(); }
void TRectangleFrame::SetColor_n32p(int32_t color) {
    each([&](panel::TPanel& panel) { panel.SetColor(color); });
}

void TRectangleFrame::SetParent_tp(QWidget* parent) {
    Parent_tm = parent;
    each([&](panel::TPanel& panel) {
        const QRect at = panel.geometry();
        panel.SetParent(parent);
        panel.setGeometry(at);
    });
    SetVisible_b8p(Visible_b8m);
}

bool TRectangleFrame::SetParentByHWND_u32p(uintptr_t handle) {
    ParentByHWND_u32m = handle;
    std::unique_ptr<QWindow> foreign(QWindow::fromWinId(static_cast<WId>(handle)));
    if (!foreign) {
        frameLog().warn("window %#jx cannot hold a frame: the platform does not reach it", static_cast<uintmax_t>(handle));
        return false;
    }
    each([&](panel::TPanel& panel) {
        const QRect at = panel.geometry();
        panel.SetParent(nullptr);
        panel.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        panel.winId();
        panel.windowHandle()->setParent(foreign.get());
        panel.setGeometry(at);
    });
    foreignParent_ = std::move(foreign);
    Parent_tm = nullptr;
    SetVisible_b8p(Visible_b8m);
    return true;
}

void TRectangleFrame::SetVisible_b8p(bool visible) {
    Visible_b8m = visible;
    each([&](panel::TPanel& panel) { panel.SetVisible(visible); });
}

bool TRectangleFrame::Enabled_b8p() const { return p(LeftEdge).Enabled(); }
void TRectangleFrame::SetEnabled_b8p(bool enabled) {
    each([&](panel::TPanel& panel) { panel.SetEnabled(enabled); });
}

void TRectangleFrame::BringToFront() {
    each([](panel::TPanel& panel) { panel.BringToFront(); });
}

void TRectangleFrame::SendToBack() {
    each([](panel::TPanel& panel) { panel.SendToBack(); });
}

}  // namespace viewers
