#pragma once
// The kit's number edit: the base's own arrows give way to a drawn two-half
// button on the right that steps the value once on a click and every 200 ms
// while held. A read-only edit only beeps.
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace panel {

class TSpinEditButton : public QWidget {
public:
    using NotifyEvent = std::function<void(TSpinEditButton& Sender)>;
    using MouseEvent = std::function<void(QWidget& Sender, QMouseEvent& event)>;
    enum class EHalf { Upper = 0, Lower = 1 };
    static constexpr int kRepeatMs = 200;

    explicit TSpinEditButton(QWidget* parent = nullptr);

    int32_t Color() const { return color_; }  // 0x00BBGGRR
    void SetColor(int32_t color);
    int32_t Color_Border() const { return Color_Border_n32m; }
    void SetColor_Border(int32_t color);
    int32_t Color_Button() const { return Color_Botton_n32m; }
    void SetColor_Button(int32_t color);
    bool Repeating() const { return Timer_tm.isActive(); }

    NotifyEvent OnUpClick;
    NotifyEvent OnDownClick;
    MouseEvent OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void step();

    QTimer Timer_tm;
    EHalf pressed_ = EHalf::Upper;
    int32_t color_ = 0x00F0F0F0;
    int32_t Color_Border_n32m = 0xBBAB8B;
    int32_t Color_Botton_n32m = 0xBBAB8B;
};

class TSpinEdit : public QSpinBox {
public:
    using MouseEvent = TSpinEditButton::MouseEvent;
    static constexpr int kButtonWidth = 40;

    explicit TSpinEdit(QWidget* parent = nullptr);

    int32_t Color_Border() const { return Color_Border_n32m; }
    void SetColor_Border(int32_t color);
    int32_t Color_SpinButton() const { return SpinButton_tm->Color(); }
    void SetColor_SpinButton(int32_t color) { SpinButton_tm->SetColor(color); }
    int SpinButtonWidth_n32p() const { return SpinButton_tm->width(); }
    void SetSpinButtonWidth_n32p(int width);
    TSpinEditButton& SpinButton() { return *SpinButton_tm; }

    int32_t Value() const { return value(); }
    void SetValue(int32_t v) { setValue(v); }
    int32_t Increment() const { return singleStep(); }
    void SetIncrement(int32_t step) { setSingleStep(step); }

    // What a step on a read-only edit does; the system's beep unless replaced.
    std::function<void()> Beep;
    MouseEvent OnMouseDown;
    int32_t Tag = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void stepBy(int direction);
    void placeButton();

    TSpinEditButton* SpinButton_tm;  // a child: goes with the edit
    int32_t Color_Border_n32m = 0xBBAB8B;
};

}  // namespace panel
