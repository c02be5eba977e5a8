#pragma once
// The consoles' number box: the spin box sits on a frame panel between two
// arrow pictures (up at the left, down at the right). Holding an arrow steps
// every 300 ms; a click steps once only when the hold did not. Geometry and
// visibility act on the panel once the box is on it. Main thread only.
#include <QSpinBox>

#include <cstdint>
#include <functional>

#include "console/controls/arrow_repeat.h"
#include "console/controls/parent_background.h"
#include "host/panel/kit/panel.h"

class QTimer;

namespace panel {
class TImage;
}

namespace console {

class TNumberBox : public QSpinBox {
public:
    using NotifyEvent = std::function<void(TNumberBox& Sender)>;

    explicit TNumberBox(QWidget* parent = nullptr);
    ~TNumberBox() override;

    // Puts the panel on the parent with the box's bounds; the box moves onto
    // the panel.
    void SetParent(QWidget* parent);
    bool ParentBackground() const { return background_.kept(); }
    void SetParentBackground(bool on);

    QRect BoundsRect() const;
    void SetBoundsRect(const QRect& r);
    bool Visible() const;
    void Show();
    void Hide();
    void Refresh();

    panel::TPanel* BGPanel_tm() const { return panel_; }
    panel::TImage* UpArrow_Image_tm() const { return up_; }
    panel::TImage* DownArrow_Image_tm() const { return down_; }
    QTimer* Timer_tm() const { return timer_; }
    int32_t TimerStepCount_n32m() const { return repeat_.ticks(); }

    NotifyEvent OnClick_fm;
    NotifyEvent OnResize_fm;
    NotifyEvent OnEnter_fm;
    NotifyEvent OnExit_fm;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void adopt(QWidget* parent);
    void layout();
    void bindArrow(panel::TImage* arrow, const QString& name, int32_t step);
    void stepBy(int32_t step);

    panel::TPanel* panel_ = nullptr;
    panel::TImage* up_ = nullptr;
    panel::TImage* down_ = nullptr;
    QTimer* timer_ = nullptr;
    ArrowRepeat repeat_;
    ParentBackgroundSwitch background_{[this](bool on) { showParentBackground(*this, on); }};
};

}  // namespace console
