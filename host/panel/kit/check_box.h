#pragma once
// The kit's check box, drawn from pictures. Its OnChecked handler hears each
// change of the checked state and may overrule it: the box then takes the
// handler's value and reports nothing more for that change.
#include <QCheckBox>

#include <cstdint>
#include <functional>

namespace panel {

class TCheckBox : public QCheckBox {
public:
    using CheckedEvent = std::function<void(TCheckBox& Sender, bool& Checked)>;
    using NotifyEvent = std::function<void(TCheckBox& Sender)>;

    explicit TCheckBox(QWidget* parent = nullptr);

    // 0: square bitmap box left of the text; 1: PNG box beside the text, on
    // the side the alignment gives (right-justified text: box at the left).
    uint8_t Kind_u8p() const { return kind_; }
    void SetKind_u8p(uint8_t kind);
    bool Transparent_b8p() const { return transparent_; }
    void SetTransparent_b8p(bool on) { transparent_ = on; }
    bool RightJustify() const { return rightJustify_; }
    void SetRightJustify(bool on);
    int32_t Color() const { return color_; }  // 0x00BBGGRR
    void SetColor(int32_t color);

    bool MouseToErase_b8m = false;  // set on enter and leave; for the owner
    bool Checked_b8m = false;       // the value last reported to OnChecked
    int32_t Tag = 0;
    NotifyEvent OnClick;
    CheckedEvent OnChecked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void changed();
    void paintKind0(class QPainter& painter);
    void paintKind1(class QPainter& painter);

    uint8_t kind_ = 0;
    bool transparent_ = true;
    bool rightJustify_ = false;
    int32_t color_ = 0x00F0F0F0;
};

}  // namespace panel
