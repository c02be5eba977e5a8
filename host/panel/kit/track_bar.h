#pragma once
// The kit's track bar: the owner marks while the user drags the slider, so
// that its own updates of the position do not fight the drag.
#include <QMouseEvent>
#include <QSlider>

#include <functional>

namespace panel {

class TTrackBar : public QSlider {
public:
    using MouseEvent = std::function<void(TTrackBar& Sender, QMouseEvent& event)>;

    explicit TTrackBar(QWidget* parent = nullptr) : QSlider(Qt::Horizontal, parent) {}

    bool SliderMoving_b8p() const { return SliderMoving_b8m; }
    void SetSliderMoving_b8p(bool moving) { SliderMoving_b8m = moving; }

    MouseEvent OnMouseDown;
    MouseEvent OnMouseUp;
    int32_t Tag = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        QSlider::mousePressEvent(event);
        if (OnMouseDown) OnMouseDown(*this, *event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QSlider::mouseReleaseEvent(event);
        if (OnMouseUp) OnMouseUp(*this, *event);
    }

private:
    bool SliderMoving_b8m = false;
};

}  // namespace panel
