#pragma once
// The control kit's owner-drawn panel: a plain child window that paints its
// own colour, an optional border inside its edges, rounded corners and an
// opacity. The frames and grips that mark viewers, and the viewer collection's
// round buttons, are made of it.
//
// It is a native window, so that it stacks among the viewers' native windows
// (players draw into those) instead of being covered by them. A program with
// no native viewers (a console) makes its panels plain widgets instead: one
// native panel turns its parent, siblings and theirs native too, and a native
// child window cannot be seen through, so what lies over a console's live
// picture would show the screen beneath instead of the picture. A disabled panel
// lets the mouse through to whatever lies below it, as the frames rely on.
//
// Its window shape is a region (rounded, cut corners, cut from a picture),
// and a colour key cuts the keyed pixels of its face out of that shape.
// Main thread only, as every widget.
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/base/rect.h"
#include "host/panel/kit/regions.h"

class QMouseEvent;
class QPainter;
class QPainterPath;

namespace panel {

class TImage;

// Whether panels made from now on are native windows (the default).
void SetNativePanels(bool native);
bool NativePanels();

class TPanel : public QWidget {
public:
    using MouseEvent = std::function<void(TPanel& Sender, QMouseEvent& event)>;
    using NotifyEvent = std::function<void(TPanel& Sender)>;
    // Paints over the panel's colour, before its caption and border.
    using PaintEvent = std::function<void(TPanel& Sender, QPainter& canvas)>;

    // Created hidden; a panel without parent is a frameless top-level window.
    explicit TPanel(QWidget* parent = nullptr);
    ~TPanel() override;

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

    // Rounded corners are drawn only while the panel draws itself. Switching
    // it on shapes the window to the rounded rectangle (again at each
    // resize); switching it off leaves the shape as it is.
    bool OwnerDraw_b8p() const { return ownerDraw_; }
    void SetOwnerDraw_b8p(bool on);
    int32_t FilletRadius_X_n32m() const { return filletX_; }
    int32_t FilletRadius_Y_n32m() const { return filletY_; }
    void SetFilletRadius_X_n32m(int32_t radius);
    void SetFilletRadius_Y_n32m(int32_t radius);

    // Cut corners win over rounded ones; the sizes and flags take effect at
    // the next resize or when the cut is switched on. Off removes the shape.
    bool CutCorner_b8p() const { return cutCorner_; }
    void SetCutCorner_b8p(bool on);
    int32_t CutCorner_X_n32p = 8;
    int32_t CutCorner_Y_n32p = 8;
    CutCorners CutCorner_Corners;
    // The outline of the last cut-corner shape, along which the border runs.
    const std::vector<QPoint>& Points_arm() const { return points_; }

    // Pixels of the panel's own face in the key colour are cut out of its
    // shape; a top-level panel gets the same, since a keyed visual needs a
    // compositor the wall PC need not run.
    bool TransparentColor_b8p() const { return transparentColor_; }
    void SetTransparentColor_b8p(bool on);
    int32_t TransparentColorValue_n32p() const { return transparentColorValue_; }
    void SetTransparentColorValue_n32p(int32_t color);

    // Shape cut from a picture: without the pixels matching the key (within
    // 200 of red), or without those no more opaque than maxTransparent.
    // Nothing changes when no picture or no shape results.
    void TransparentRegion(int32_t TransparentColor_n32i, const TImage* RegionImage_ti);
    void PNGRegion(const TImage* PNG_ti, uint8_t MaxTransparentValue_u8i);
    void PNGRegion(const QString& PNG_ResourceName_s16i, uint8_t MaxTransparentValue_u8i);
    bool Region_b8p() const { return region_; }
    // Rectangular again.
    void CancelRegion();

    MouseEvent OnMouseDown;
    MouseEvent OnMouseMove;
    MouseEvent OnMouseUp;
    NotifyEvent OnMouseEnter;
    NotifyEvent OnMouseLeave;
    NotifyEvent OnClick;  // left press and release both on the panel
    PaintEvent OnPaint;
    NotifyEvent OnShow;
    NotifyEvent OnHide;
    NotifyEvent OnDestroy;  // first thing in the destructor
    int32_t Index_n32c = 0;
    void* Data_pc = nullptr;
    void* DataEx_pc = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qreal paintOpacity();
    bool rounded() const;
    void paintFace(QPainter& painter, qreal opacity);
    void paintBorder(QPainter& painter, const QPainterPath& shape);
    void setShape(std::optional<QRegion> shape);
    void buildCutCorners();
    void faceChanged();
    void applyShape();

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
    bool cutCorner_ = false;
    std::vector<QPoint> points_;
    bool transparentColor_ = false;
    int32_t transparentColorValue_ = 0;
    bool region_ = false;
    std::optional<QRegion> shape_;    // none: rectangular
    std::optional<QRegion> keyCut_;   // the face without its keyed pixels
};

}  // namespace panel
