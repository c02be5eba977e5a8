#pragma once
// The consoles' combo box: drawn over its parent's background with the text
// at the left, the arrow picture for the mouse state in the square at the
// right end and an optional border. Main thread only.
#include <QComboBox>

#include <cstdint>
#include <functional>

#include "console/controls/parent_background.h"

namespace console {

class TComboBox : public QComboBox {
public:
    using NotifyEvent = std::function<void(TComboBox& Sender)>;
    using MouseEvent = std::function<void(TComboBox& Sender, QMouseEvent& event)>;

    explicit TComboBox(QWidget* parent = nullptr);

    bool ParentBackground() const { return background_.kept(); }
    void SetParentBackground(bool on);
    int32_t BorderColor_n32p() const { return BorderColor_n32m; }
    void SetBorderColor_n32p(int32_t color);
    bool DrawBorder_b8p() const { return DrawBorder_b8m; }
    void SetDrawBorder_b8p(bool on);
    bool MouseDowned_b8m() const { return mouseDowned_; }
    bool MouseEntered_b8m() const { return mouseEntered_; }
    // The arrow picture the state asks for: pressed, else hovered, else normal.
    QString ArrowPictureName() const;

    MouseEvent OnMouseDown_fm;
    MouseEvent OnMouseUp_fm;
    NotifyEvent OnMouseEnter_fm;
    NotifyEvent OnMouseLeave_fm;
    NotifyEvent OnEnter_fm;
    NotifyEvent OnExit_fm;
    // A form's own mark; -1 tells its change handler that the form itself set the box.
    int32_t Tag = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:

    int32_t BorderColor_n32m = 10569739;
    bool DrawBorder_b8m = false;
    bool mouseDowned_ = false;
    bool mouseEntered_ = false;
    ParentBackgroundSwitch background_{[this](bool on) { showParentBackground(*this, on); }};
};

}  // namespace console
