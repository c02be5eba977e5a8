/*
 * Paints a panel widget and keeps its window mask in step with what it paints. Setters that alter
 * the face go through faceChanged, which repaints it off screen when a colour key is on and works
 * out the keyed cut. The rounded, cut-corner and picture shapes go through setShape instead. Both
 * routes end in applyShape, which intersects the two regions into the one mask the widget carries.
 * Painting on screen and off screen share paintFace, so the key sees the same drawing as the user,
 * apart from the opacity.
 */
#include "host/panel/kit/panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/kit_resources.h"
#include "host/panel/kit/tcolor.h"

namespace panel {
namespace {
// The picture region's key tolerance: 200 on red only, as the panels' own
// region pictures were made for.
constexpr uint32_t kTransparentRegionTolerance = 200;

bool gNativePanels = true;
}  // namespace

void SetNativePanels(bool native) { gNativePanels = native; }
bool NativePanels() { return gNativePanels; }

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
    if (parent == nullptr)
        setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    if (gNativePanels) setAttribute(Qt::WA_NativeWindow);
    // The parent need not turn native for it: a native child inside a plain
    // widget is fine, and the background decides for itself.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAutoFillBackground(false);
    // An explicit hide also keeps a child hidden when its parent is shown later; only showing the
    // panel itself brings it up.
    hide();
    SetDisplayDragImage(this);
}

TPanel::~TPanel() {
    if (OnDestroy) OnDestroy(*this);
}

void TPanel::SetParent(QWidget* parent) {
    setParent(parent);
}

void TPanel::SetBoundsRect(const common::TRect& r) {
    // A rectangle turned inside out becomes an empty one at its left top corner, since a negative
    // size is clamped to 0.
    setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

common::TRect TPanel::BoundsRect() const {
    // The right and bottom edges lie just outside the panel: at x 10 and width 100 the right edge
    // is 110, where QRect::right() would give 109.
    return {x(), y(), x() + width(), y() + height()};
}

void TPanel::SetColor(int32_t color) {
    color_ = color;
    faceChanged();
}

void TPanel::SetCaption(const QString& caption) {
    caption_ = caption;
    faceChanged();
}

void TPanel::SetAlphaBlend_b8p(bool on) {
    alphaBlend_ = on;
    // A repaint is enough here: the key's cut is taken from a face painted at full opacity, so
    // blending cannot change it.
    update();
}

void TPanel::SetAlphaBlendValue_u8p(uint8_t value) {
    alphaValue_ = value;
    update();
}

void TPanel::SetBorderWidth_n32p(int32_t width) {
    borderWidth_ = std::max(0, width);
    faceChanged();
}

void TPanel::SetBorderColor_n32p(int32_t color) {
    borderColor_ = color;
    faceChanged();
}

void TPanel::SetDrawBorder_b8p(bool on) {
    drawBorder_ = on;
    faceChanged();
}

void TPanel::SetOwnerDraw_b8p(bool on) {
    if (on == ownerDraw_) return;
    ownerDraw_ = on;
    // The shape takes the size and radii in force at this moment, so the radii are to be set
    // before owner drawing is switched on.
    if (on) setShape(roundRectRegion(width() + 1, height() + 1, filletX_, filletY_));
    faceChanged();
}

void TPanel::SetCutCorner_b8p(bool on) {
    if (on == cutCorner_) return;
    cutCorner_ = on;
    if (on)
        buildCutCorners();
    else
        setShape(std::nullopt);
    faceChanged();
}

void TPanel::buildCutCorners() {
    // The points are kept as well as the region, because paintBorder draws its polygon along them.
    points_ = cutCornerOutline(width(), height(), CutCorner_X_n32p, CutCorner_Y_n32p, CutCorner_Corners);
    setShape(outlineRegion(points_));
}

void TPanel::SetTransparentColor_b8p(bool on) {
    if (on == transparentColor_) return;
    transparentColor_ = on;
    faceChanged();
}

void TPanel::SetTransparentColorValue_n32p(int32_t color) {
    if (color == transparentColorValue_) return;
    transparentColorValue_ = color;
    if (transparentColor_) faceChanged();
}

void TPanel::TransparentRegion(int32_t TransparentColor_n32i, const TImage* RegionImage_ti) {
    if (!RegionImage_ti || RegionImage_ti->Picture().isNull() || width() <= 0 || height() <= 0) return;
    // The default fast scaling picks existing pixels and blends none, so no in-between colours
    // arise at the edges of the keyed area. The shape fits the present size only; resizeEvent does
    // not stretch it again.
    const QImage stretched = RegionImage_ti->Picture().scaled(size(), Qt::IgnoreAspectRatio);
    const auto region = bitmapToRegion(stretched, TransparentColor_n32i, kTransparentRegionTolerance);
    if (!region) return;
    setShape(*region);
    region_ = true;
}

void TPanel::PNGRegion(const TImage* PNG_ti, uint8_t MaxTransparentValue_u8i) {
    if (!PNG_ti || PNG_ti->Picture().isNull()) return;
    // The picture is used at its own size from the panel's top left corner, not stretched as in
    // TransparentRegion. What lies beyond the picture is cut off.
    setShape(alphaRegion(PNG_ti->Picture(), MaxTransparentValue_u8i));
    update();
}

void TPanel::PNGRegion(const QString& PNG_ResourceName_s16i, uint8_t MaxTransparentValue_u8i) {
    const QImage picture = loadResourcePicture(PNG_ResourceName_s16i);
    if (picture.isNull()) return;
    setShape(alphaRegion(picture, MaxTransparentValue_u8i));
    update();
}

void TPanel::CancelRegion() {
    setShape(std::nullopt);
    region_ = false;
    update();
}

void TPanel::setShape(std::optional<QRegion> shape) {
    shape_ = std::move(shape);
    applyShape();
}

// The face is painted off screen once per change, not per paint: the key's
// cut only changes with what the panel draws itself.
void TPanel::faceChanged() {
    // The face is painted here through OnPaint too. While the key is on, an OnPaint handler must
    // not call a setter that ends in faceChanged, such as SetColor, or the two would call each
    // other without end.
    if (transparentColor_ && width() > 0 && height() > 0) {
        QImage face(size(), QImage::Format_RGB32);
        // Pixels the face leaves unpainted, such as those outside rounded corners, stay black and
        // so are cut when the key is black.
        face.fill(Qt::black);
        {
            QPainter painter(&face);
            // Full opacity keeps the colours exact, which the tolerance of 0 below needs. The
            // painter's own block ends its work before the image is read.
            paintFace(painter, 1.0);
        }
        keyCut_ = bitmapToRegion(face, transparentColorValue_, 0);
    } else {
        keyCut_.reset();
    }
    applyShape();
    update();
}

void TPanel::applyShape() {
    if (!shape_ && !keyCut_) {
        clearMask();
        return;
    }
    // Without a shape the key cuts from the whole rectangle. If the intersection comes out empty,
    // setWindowRegion still hides everything, whereas an empty mask would lift the masking.
    QRegion visible = shape_ ? *shape_ : QRegion(rect());
    if (keyCut_) visible = visible.intersected(*keyCut_);
    setWindowRegion(*this, visible);
}

void TPanel::SetFilletRadius_X_n32m(int32_t radius) {
    filletX_ = std::max(0, radius);
    update();
}

void TPanel::SetFilletRadius_Y_n32m(int32_t radius) {
    filletY_ = std::max(0, radius);
    update();
}

bool TPanel::rounded() const {
    // One radius of 0 is enough to make the corners square.
    return ownerDraw_ && filletX_ > 0 && filletY_ > 0;
}

// A top-level panel is a layered window of its own; a child's opacity can only
// be painted, over what its parent drew.
qreal TPanel::paintOpacity() {
    // A value of 128 gives about 0.5. For a window it goes to the window itself and 1.0 is
    // returned, so that the painting does not apply it a second time.
    const qreal opacity = alphaBlend_ ? alphaValue_ / 255.0 : 1.0;
    if (isWindow()) {
        setWindowOpacity(opacity);
        return 1.0;
    }
    return opacity;
}

static QPainterPath outline(const QRectF& r, bool rounded, qreal rx, qreal ry) {
    QPainterPath path;
    if (rounded)
        path.addRoundedRect(r, rx, ry);
    else
        path.addRect(r);
    return path;
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFace(painter, paintOpacity());
}

void TPanel::paintFace(QPainter& painter, qreal opacity) {
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing, rounded());
    painter.setPen(Qt::NoPen);
    const QPainterPath shape = outline(QRectF(rect()), rounded(), filletX_, filletY_);
    painter.fillPath(shape, qColorFromTColor(color_));
    if (OnPaint) {
        // Whatever pen, clip or transform the handler leaves behind is undone, so the caption and
        // border are drawn with the panel's own settings.
        painter.save();
        OnPaint(*this, painter);
        painter.restore();
    }
    if (!caption_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, caption_);
    }
    if (drawBorder_) paintBorder(painter, shape);
}

void TPanel::paintBorder(QPainter& painter, const QPainterPath& shape) {
    // Half the smaller side is the limit, so the inner rectangle never turns inside out: a panel
    // 10 wide and 40 high with a border of 8 gets 5.
    const int32_t bw = std::min({borderWidth_, width() / 2, height() / 2});
    if (bw <= 0) return;
    if (cutCorner_ && !points_.empty()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(qColorFromTColor(borderColor_), bw));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(points_.data(), static_cast<int>(points_.size()));
        return;
    }
    const QRectF inner = QRectF(rect()).adjusted(bw, bw, -bw, -bw);
    QPainterPath ring = shape;
    // The inner radii shrink by the border's width to keep the band even round the corner: radius
    // 12 with border 3 gives 9, and a radius below the border gives a square inner corner. With
    // the odd-even rule the area inside both outlines stays unfilled, leaving just the ring.
    ring.addPath(outline(inner, rounded(), std::max(0, filletX_ - bw), std::max(0, filletY_ - bw)));
    ring.setFillRule(Qt::OddEvenFill);
    painter.fillPath(ring, qColorFromTColor(borderColor_));
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The order counts. A cut-corner shape replaces the rounded one set just before it, and the
    // key's face comes last because its border follows the points buildCutCorners has renewed.
    if (ownerDraw_) setShape(roundRectRegion(width() + 1, height() + 1, filletX_, filletY_));
    if (cutCorner_) buildCutCorners();
    if (transparentColor_) faceChanged();
}

void TPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (OnShow) OnShow(*this);
}

void TPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (OnHide) OnHide(*this);
}

void TPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        leftPressed_ = true;
    if (OnMouseDown)
        OnMouseDown(*this, *event);
}

void TPanel::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove)
        OnMouseMove(*this, *event);
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    // Settled before leftPressed_ is cleared and before OnMouseUp runs, so a handler that moves or
    // resizes the panel cannot alter the outcome. OnClick is read after OnMouseUp, which therefore
    // must not delete the panel.
    const bool click = event->button() == Qt::LeftButton && leftPressed_ && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        leftPressed_ = false;
    if (OnMouseUp)
        OnMouseUp(*this, *event);
    if (click && OnClick)
        OnClick(*this);
}

void TPanel::enterEvent(QEnterEvent*) {
    if (OnMouseEnter)
        OnMouseEnter(*this);
}

void TPanel::leaveEvent(QEvent*) {
    if (OnMouseLeave)
        OnMouseLeave(*this);
}

void TPanel::changeEvent(QEvent* event) {
    // Qt would otherwise let a disabled widget keep the mouse events over it; this attribute
    // passes them to what lies below.
    if (event->type() == QEvent::EnabledChange)
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    QWidget::changeEvent(event);
}

}  // namespace panel
