#pragma once
// The consoles' memo: no frame or scroll bars, its lines drawn over the
// parent's background while they fit its height. Main thread only.
#include <QPlainTextEdit>

#include <functional>

#include "console/controls/parent_background.h"

class QPainter;

namespace console {

class TMemo : public QPlainTextEdit {
public:
    using NotifyEvent = std::function<void(TMemo& Sender)>;
    using PaintEvent = std::function<void(TMemo& Sender, QPainter& canvas)>;

    explicit TMemo(QWidget* parent = nullptr);

    bool ParentBackground() const { return background_.kept(); }
    void SetParentBackground(bool on);
    void DoDraw(QPainter& painter);

    PaintEvent OnPaint_fm;
    NotifyEvent OnMouseEnter_fm;
    NotifyEvent OnMouseLeave_fm;
    NotifyEvent OnEnter_fm;
    NotifyEvent OnExit_fm;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyBackground(bool on);

    ParentBackgroundSwitch background_{[this](bool on) { applyBackground(on); }};
};

}  // namespace console
