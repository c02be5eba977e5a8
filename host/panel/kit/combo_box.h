#pragma once
// The kit's combo box: the base's face inside a drawn frame, with a flat drop
// button and a chevron.
#include <QComboBox>

#include <cstdint>

namespace panel {

constexpr int32_t kKitFrameColor = 0xBBAB8B;    // 0x00BBGGRR
constexpr int32_t kKitChevronColor = 0xE8E8E8;

class TComboBox : public QComboBox {
public:
    explicit TComboBox(QWidget* parent = nullptr);

    int32_t Color() const { return color_; }  // the inner frame
    void SetColor(int32_t color);
    int32_t Tag = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t color_ = 0x00FFFFFF;
};

}  // namespace panel
