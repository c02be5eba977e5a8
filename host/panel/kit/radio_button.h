#pragma once
// The kit's radio button, drawn as a ring with a dot when checked, the
// caption to its right.
#include <QRadioButton>

#include <cstdint>

namespace panel {

// The pixels the ring and the dot cover on a button of that height.
QRect radioRingRect(int height);
QRect radioDotRect(int height);

constexpr int32_t kRadioRingColor = 0xDF5353;  // 0x00BBGGRR
constexpr int32_t kRadioDotColor = 0x00974B;

class TRadioButton : public QRadioButton {
public:
    explicit TRadioButton(QWidget* parent = nullptr);

    int32_t Color() const { return color_; }  // 0x00BBGGRR, where no parent shows through
    void SetColor(int32_t color);
    int32_t Tag = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    int32_t color_ = 0x00F0F0F0;
};

}  // namespace panel
