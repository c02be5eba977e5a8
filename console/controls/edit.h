#pragma once
// The consoles' edit: one line centred vertically, drawn over its parent's
// background while it has no focus (the parent's own background shows behind
// the text), an optional border. Main thread only.
#include <QLineEdit>
#include <QRect>

#include <cstdint>
#include <functional>

#include "console/controls/control_geometry.h"
#include "console/controls/parent_background.h"

class QPainter;

namespace console {

class TEdit : public QLineEdit {
public:
    using NotifyEvent = std::function<void(TEdit& Sender)>;
    using PaintEvent = std::function<void(TEdit& Sender, QPainter& canvas)>;

    explicit TEdit(QWidget* parent = nullptr);

    bool ParentBackground() const { return background_.kept(); }
    void SetParentBackground(bool on);
    int32_t BorderColor_n32p() const { return BorderColor_n32m; }
    void SetBorderColor_n32p(int32_t color);
    bool DrawBorder_b8p() const { return DrawBorder_b8m; }
    void SetDrawBorder_b8p(bool on);

    // The last centring applied, and how often one was (a repaint at the same
    // size applies none).
    QRect LayoutCenter_Rect_rm() const { return layoutRect_; }
    int32_t LayoutCenter_TextHeight_n32m() const { return layoutTextHeight_; }
    int32_t CentringsApplied() const { return centrings_; }
    // The line band the text lies in now, in client coordinates.
    LineBand TextBand() const;
    // The height of one line, as the centring measures it.
    int32_t LineHeight() const;

    PaintEvent OnPaint_fm;
    NotifyEvent OnMouseEnter_fm;
    NotifyEvent OnMouseLeave_fm;
    NotifyEvent OnEnter_fm;
    NotifyEvent OnExit_fm;

    void DoDraw(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool onParentBackground() const;
    void centre();
    void paintBorder(QPainter& painter);

    bool MouseEnter_b8m = false;
    ParentBackgroundSwitch background_{[this](bool on) { showParentBackground(*this, on); }};
    int32_t BorderColor_n32m = 10569739;
    bool DrawBorder_b8m = false;
    QRect layoutRect_;
    int32_t layoutTextHeight_ = -1;
    int32_t centrings_ = 0;
};

}  // namespace console
