#pragma once
// The control kit's owner-drawn panel: a plain child window that paints its
// own colour, an optional border inside its edges, rounded corners and an
// opacity. The frames and grips that mark viewers, and the viewer collection's
// round buttons, are made of it.
//
// It is a native window, so that it stacks among the viewers' native windows
// (players draw into those) instead of being covered by them. A disabled panel
// lets the mouse through to whatever lies below it, as the frames rely on.
// Main thread only, as every widget.
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "common/rect.h"

class QMouseEvent;

namespace panel {

class TPanel : public QWidget {
public:
    using MouseEvent = std::function<void(TPanel& Sender, QMouseEvent& event)>;
    using NotifyEvent = std::function<void(TPanel& Sender)>;

    // Created hidden; a panel without parent is a frameless top-level window.
    explicit TPanel(QWidget* parent = nullptr);

    void SetParent(QWidget* parent);  // the panel stays hidden until shown again
    void SetBoundsRect(const common::TRect& r);  // parent client coordinates
    common::TRect BoundsRect() const;
    int32_t Left() const { return x(); }
    int32_t Top() const { return y(); }
    int32_t Width() const { return width(); }
    int32_t Height() const { return height(); }
    void SetLeft(int32_t v) { move(v, y()); }
    void SetTop(int32_t v) { move(x(), v); }
    void SetWidth(int32_t v) { resize(v, height()); }
    void SetHeight(int32_t v) { resize(width(), v); }

    int32_t Color() const { return color_; }  // 0x00BBGGRR
    void SetColor(int32_t color);
    bool Visible() const { return !isHidden(); }
    void SetVisible(bool visible) { setVisible(visible); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    void BringToFront() { raise(); }
    void SendToBack() { lower(); }
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    int32_t Tag = 0;

    bool AlphaBlend_b8p() const { return alphaBlend_; }
    void SetAlphaBlend_b8p(bool on);
    uint8_t AlphaBlendValue_u8p() const { return alphaValue_; }
    void SetAlphaBlendValue_u8p(uint8_t value);

    int32_t BorderWidth_n32p() const { return borderWidth_; }
    void SetBorderWidth_n32p(int32_t width);
    int32_t BorderColor_n32p() const { return borderColor_; }
    void SetBorderColor_n32p(int32_t color);
    bool DrawBorder_b8p() const { return drawBorder_; }
    void SetDrawBorder_b8p(bool on);

    // Rounded corners are drawn only while the panel draws itself.
    bool OwnerDraw_b8p() const { return ownerDraw_; }
    void SetOwnerDraw_b8p(bool on);
    int32_t FilletRadius_X_n32m() const { return filletX_; }
    int32_t FilletRadius_Y_n32m() const { return filletY_; }
    void SetFilletRadius_X_n32m(int32_t radius);
    void SetFilletRadius_Y_n32m(int32_t radius);

    MouseEvent OnMouseDown;
    MouseEvent OnMouseMove;
    MouseEvent OnMouseUp;
    NotifyEvent OnMouseEnter;
    NotifyEvent OnMouseLeave;
    NotifyEvent OnClick;  // left press and release both on the panel

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qreal paintOpacity();
    bool rounded() const;

    int32_t color_ = 0x00F0F0F0;
    QString caption_;
    bool alphaBlend_ = false;
    uint8_t alphaValue_ = 255;
    int32_t borderWidth_ = 1;
    int32_t borderColor_ = 0;
    bool drawBorder_ = false;
    bool ownerDraw_ = false;
    int32_t filletX_ = 0;
    int32_t filletY_ = 0;
    bool leftPressed_ = false;
};

}  // namespace panel
