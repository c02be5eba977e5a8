#include "host/viewers/viewer/size_rectangle_frame.h"

#include <QMouseEvent>
#include <QWidget>

namespace viewers {

namespace {

constexpr Qt::CursorShape kGripCursors[TSizeRectangleFrame::kGripCount] = {
    Qt::SizeHorCursor,    // left
    Qt::SizeVerCursor,    // top
    Qt::SizeHorCursor,    // right
    Qt::SizeVerCursor,    // bottom
    Qt::SizeFDiagCursor,  // left-top
    Qt::SizeBDiagCursor,  // right-top
    Qt::SizeFDiagCursor,  // right-bottom
    Qt::SizeBDiagCursor,  // left-bottom
};

constexpr int32_t kDefaultPatSize = 24;
constexpr TRect kDefaultBounds{0, 0, 72, 72};

TPoint screenPoint(const QMouseEvent& e) {
    const QPoint p = e.globalPosition().toPoint();
    return {p.x(), p.y()};
}

// The grip's top-left so that it is centred on (x, y).
QPoint centredOn(int32_t x, int32_t y, const panel::TPanel& grip) {
    return {x - grip.Width() / 2, y - grip.Height() / 2};
}

}  // namespace

TSizeRectangleFrame::TSizeRectangleFrame() {
    for (int i = 0; i < kGripCount; ++i) {
        auto* grip = new panel::TPanel(nullptr);
        grip->Tag = i;
        grip->setCursor(kGripCursors[i]);
        grip->OnMouseDown = [this](panel::TPanel& s, QMouseEvent& e) { gripDown(s, e); };
        grip->OnMouseMove = [this](panel::TPanel& s, QMouseEvent& e) { gripMove(s, e); };
        grip->OnMouseUp = [this](panel::TPanel& s, QMouseEvent& e) { gripUp(s, e); };
        grips_[i] = grip;
    }
    SetPatSize_u8p(kDefaultPatSize);
    SetBoundsRect_rp(kDefaultBounds);
    SetPatColor_n32p(45023);
    SetPatBorderColor_n32p(33023);
}

TSizeRectangleFrame::~TSizeRectangleFrame() {
    for (auto& grip : grips_)
        delete grip.data();
}

void TSizeRectangleFrame::clearEvents() {
    OnDrag_Left_fm = OnDrag_Top_fm = OnDrag_Right_fm = OnDrag_Bottom_fm = nullptr;
    OnDrag_LeftTop_fm = OnDrag_RightTop_fm = OnDrag_LeftBottom_fm = OnDrag_RightBottom_fm = nullptr;
    OnDrag_MouseDown_fm = OnDrag_MouseUp_fm = nullptr;
}

void TSizeRectangleFrame::SetParent(QWidget* parent) {
    Parent_tm = parent;
    Visible_b8m = false;
    Sizing_b8m = false;
    MoveStep_n32m = 4;
    clearEvents();
    each([&](panel::TPanel& grip) {
        grip.SetParent(parent);
        grip.SetVisible(false);
        grip.SetCaption({});
        grip.setCursor(kGripCursors[grip.Tag]);
        grip.SetAlphaBlend_b8p(true);
        grip.SetAlphaBlendValue_u8p(230);
    });
    SetPatSize_u8p(kDefaultPatSize);
    SetPatBorderWidth_u8p(2);
    each([](panel::TPanel& grip) { grip.SetDrawBorder_b8p(true); });
    SetBoundsRect_rp(kDefaultBounds);
    SetPatColor_n32p(53215);
    SetPatBorderColor_n32p(33023);
    Tag_n32c = Index_n32c = 0;
    Data_pc = nullptr;
}

void TSizeRectangleFrame::SetBoundsRect_rp(const TRect& R) {
    if (!Sizing_b8m)
        each([](panel::TPanel& grip) { grip.SetEnabled(false); });
    BoundsRect_rm = R;
    auto place = [&](Grip which, int32_t x, int32_t y) { g(which).move(centredOn(x, y, g(which))); };
    // Edge grips sit on the middle of their edge as the integer halves put it.
    g(Left).move(R.Left - g(Left).Width() / 2, R.Top + (R.Height() - g(Left).Height()) / 2);
    g(Top).move(R.Left + (R.Width() - g(Top).Width()) / 2, R.Top - g(Top).Height() / 2);
    g(Right).move(R.Right - g(Right).Width() / 2, R.Top + (R.Height() - g(Right).Height()) / 2);
    g(Bottom).move(R.Left + (R.Width() - g(Bottom).Width()) / 2, R.Bottom - g(Bottom).Height() / 2);
    place(LeftTop, R.Left, R.Top);
    place(RightTop, R.Right, R.Top);
    place(RightBottom, R.Right, R.Bottom);
    place(LeftBottom, R.Left, R.Bottom);
    each([](panel::TPanel& grip) { grip.SetEnabled(true); });
}

void TSizeRectangleFrame::SetLeft_n32p(int32_t v) {
    const TRect r = BoundsRect_rm;
    SetBoundsRect_rp({v, r.Top, v + r.Width(), r.Bottom});
}

void TSizeRectangleFrame::SetTop_n32p(int32_t v) {
    const TRect r = BoundsRect_rm;
    SetBoundsRect_rp({r.Left, v, r.Right, v + r.Height()});
}

void TSizeRectangleFrame::SetWidth_n32p(int32_t v) {
    const TRect r = BoundsRect_rm;
    SetBoundsRect_rp({r.Left, r.Top, r.Left + v, r.Bottom});
}

void TSizeRectangleFrame::SetHeight_n32p(int32_t v) {
    const TRect r = BoundsRect_rm;
    SetBoundsRect_rp({r.Left, r.Top, r.Right, r.Top + v});
}

uint8_t TSizeRectangleFrame::PatSize_u8p() const { return static_cast<uint8_t>(g(Left).Width()); }
void TSizeRectangleFrame::SetPatSize_u8p(uint8_t v) {
    each([&](panel::TPanel& grip) { grip.resize(v, v); });
    SetBoundsRect_rp(BoundsRect_rm);
}

uint8_t TSizeRectangleFrame::PatBorderWidth_u8p() const {
    return static_cast<uint8_t>(g(Left).BorderWidth_n32p());
}
void TSizeRectangleFrame::SetPatBorderWidth_u8p(uint8_t v) {
    each([&](panel::TPanel& grip) { grip.SetBorderWidth_n32p(v); });
}

int32_t TSizeRectangleFrame::PatColor_n32p() const { return g(Left).Color(); }
void TSizeRectangleFrame::SetPatColor_n32p(int32_t color) {
    each([&](panel::TPanel& grip) { grip.SetColor(color); });
}

int32_t TSizeRectangleFrame::PatBorderColor_n32p() const { return g(Left).BorderColor_n32p(); }
void TSizeRectangleFrame::SetPatBorderColor_n32p(int32_t color) {
    each([&](panel::TPanel& grip) { grip.SetBorderColor_n32p(color); });
}

bool TSizeRectangleFrame::AlphaBlend_b8p() const { return g(Left).AlphaBlend_b8p(); }
void TSizeRectangleFrame::SetAlphaBlend_b8p(bool on) {
    each([&](panel::TPanel& grip) { grip.SetAlphaBlend_b8p(on); });
}

uint8_t TSizeRectangleFrame::AlphaBlendValue_u8p() const { return g(Left).AlphaBlendValue_u8p(); }
void TSizeRectangleFrame::SetAlphaBlendValue_u8p(uint8_t value) {
    each([&](panel::TPanel& grip) { grip.SetAlphaBlendValue_u8p(value); });
}

bool TSizeRectangleFrame::Enabled_b8p() const { return g(Left).Enabled(); }
void TSizeRectangleFrame::SetEnabled_b8p(bool enabled) {
    each([&](panel::TPanel& grip) { grip.SetEnabled(enabled); });
}

void TSizeRectangleFrame::SetVisible_b8p(bool visible) {
    if (visible == Visible_b8m)
        return;
    each([&](panel::TPanel& grip) { grip.SetVisible(visible); });
    BringToFront();
    Visible_b8m = visible;
}

void TSizeRectangleFrame::Show() {
    SetVisible_b8p(true);
    BringToFront();
}

void TSizeRectangleFrame::BringToFront() {
    each([](panel::TPanel& grip) { grip.BringToFront(); });
}

void TSizeRectangleFrame::SendToBack() {
    each([](panel::TPanel& grip) { grip.SendToBack(); });
}

TSizeFrameDragEvent& TSizeRectangleFrame::dragEvent(int tag) {
    TSizeFrameDragEvent* const byTag[kGripCount] = {
        &OnDrag_Left_fm,    &OnDrag_Top_fm,         &OnDrag_Right_fm,       &OnDrag_Bottom_fm,
        &OnDrag_LeftTop_fm, &OnDrag_RightTop_fm,    &OnDrag_RightBottom_fm, &OnDrag_LeftBottom_fm,
    };
    return *byTag[tag];
}

void TSizeRectangleFrame::gripDown(panel::TPanel& grip, QMouseEvent& e) {
    CursorPoint_rm = screenPoint(e);
    if (OnDrag_MouseDown_fm) {
        const QPoint at = e.position().toPoint();
        OnDrag_MouseDown_fm(*this, e.button(), e.modifiers(), at.x(), at.y());
    }
}

void TSizeRectangleFrame::gripMove(panel::TPanel& grip, QMouseEvent& e) {
    if (!(e.buttons() & Qt::LeftButton) || grip.Tag < 0 || grip.Tag >= kGripCount)
        return;
    const TPoint now = screenPoint(e);
    // Copied: the owner may clear or replace the event while it runs.
    const TSizeFrameDragEvent event = dragEvent(grip.Tag);
    const bool taken = !event || event(*this, now.X - CursorPoint_rm.X, now.Y - CursorPoint_rm.Y);
    if (taken)
        CursorPoint_rm = now;
}

void TSizeRectangleFrame::gripUp(panel::TPanel& grip, QMouseEvent& e) {
    if (OnDrag_MouseUp_fm) {
        const QPoint at = e.position().toPoint();
        OnDrag_MouseUp_fm(*this, e.button(), e.modifiers(), at.x(), at.y());
    }
}

}  // namespace viewers
