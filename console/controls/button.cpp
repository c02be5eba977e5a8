/*
 * Paints a push button from three skin faces and shapes its window with a mask. Mouse events
 * choose the face and border colour through showFace, and paintEvent then draws face, icon,
 * caption, border and the OnPaint hook in that order. Shaping goes through applyOutline, which
 * stores the points that paintBorder later follows, so mask and border agree. A resize or a new
 * parent computes the cut-corner outline again, and the selected state overrides the mouse states.
 */
#include "console/controls/button.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

#include "console/controls/button_shapes.h"
#include "console/controls/skin.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/regions.h"
#include "host/panel/kit/tcolor.h"

namespace console {
namespace {
// A TColor has red in its low byte: 0xDC7F3C reads as blue 220, green 127, red 60.
constexpr int32_t kCaptionFontColor = 14450492;  // RGB 60,127,220
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    loadFace(normal_, normalName_);
    loadFace(enter_, enterName_);
    loadFace(down_, downName_);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, panel::qColorFromTColor(kCaptionFontColor));
    setPalette(p);
    SetParentBackground(true);
    // Does nothing without a parent; changeEvent shapes the button once it gets one.
    applyCutCorners();
    panel::SetDisplayDragImage(this);
}

void TButton::loadFace(QImage& face, const QString& name) {
    QImage picture = skinPicture(name);
    // A name without a picture keeps the face loaded before. current_ points at the member, so a
    // new picture shows without another showFace.
    if (!picture.isNull()) face = std::move(picture);
}

void TButton::showFace(Face face) {
    // Built on every call to pick up the present border colours; the rows must stay in the order
    // of enum Face, whose value is the index.
    const struct {
        const QImage* picture;
        int32_t border;
    } faces[] = {{&normal_, borderNormal_}, {&enter_, borderEnter_}, {&down_, borderDown_}};
    const auto& f = faces[static_cast<int>(face)];
    current_ = f.picture;
    borderCurrent_ = f.border;
}

// Switching off leaves the present mask and points in place; it stops cut corners from being
// computed again.
void TButton::SetCutCorner_b8p(bool on) {
    CutCorner_b8m = on;
    if (on) applyCutCorners();
}

void TButton::applyCutCorners() {
    if (!CutCorner_b8m || !parentWidget()) return;
    applyOutline(panel::cutCornerOutline(width(), height(), CutCorner_X_n32m, CutCorner_Y_n32m,
                                         {CutCorner_TopLeft_b8m, CutCorner_TopRight_b8m,
                                          CutCorner_BottomRight_b8m, CutCorner_BottomLeft_b8m}));
}

void TButton::applyOutline(const std::vector<QPoint>& outline) {
    points_.fill(QPoint());
    // At most 64 points are kept, and the mask is built from the same n points that the border
    // uses.
    const auto n = std::min(outline.size(), points_.size());
    std::copy_n(outline.begin(), n, points_.begin());
    pointCount_ = static_cast<int32_t>(n);
    panel::setWindowRegion(*this, panel::outlineRegion(std::vector<QPoint>(outline.begin(), outline.begin() + n)));
    update();
}

void TButton::Use_PrevRegion(int32_t RegionIndex_n32i) {
    const auto outline = storedShapeOutline(RegionIndex_n32i, width(), height(), CutCorner_X_n32m, CutCorner_Y_n32m);
    if (!outline) {
        indexPrevRegion_ = 0;
        return;
    }
    // resizeEvent tests this flag first; left on, the next resize would put cut corners over the
    // stored shape.
    CutCorner_b8m = false;
    usedPrevRegion_ = true;
    indexPrevRegion_ = RegionIndex_n32i;
    applyOutline(*outline);
    SetParentBackground(parentBackground_);
}

void TButton::ResizeByCaption() {
    resize(widthForCaption(fontMetrics().horizontalAdvance(text()), usedPrevRegion_, CutCorner_X_n32m), height());
}

void TButton::TransparentRegion(int32_t /*TransparentColor_n32i*/, const panel::TImage* RegionImage_ti) {
    if (!RegionImage_ti || RegionImage_ti->Picture().isNull() || width() <= 0 || height() <= 0) return;
    // The format has no alpha and the canvas starts black, so transparent parts of the picture
    // come out black and stay in the window; only white is keyed out.
    QImage canvas(size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        painter.drawImage(rect(), RegionImage_ti->Picture());
    }
    constexpr int32_t kWhite = 0x00FFFFFF;
    if (auto region = panel::bitmapToRegion(canvas, kWhite, 0)) panel::setWindowRegion(*this, *region);
}

// Unlike TransparentRegion this does not stretch the picture: the mask has the picture's own pixel
// size.
void TButton::PNGRegion(const panel::TImage* PNG_ti, uint8_t MaxTransparentValue_u8i) {
    if (!PNG_ti || PNG_ti->Picture().isNull()) return;
    const QImage bgra = PNG_ti->Picture().convertToFormat(QImage::Format_ARGB32);
    // The kit's routine keys on all three colours: a grey copy carrying the
    // first byte of each pixel (blue, on this little-endian machine) keyed
    // over [0, threshold] leaves exactly the pixels above the threshold.
    QImage blue(bgra.size(), QImage::Format_RGB32);
    for (int y = 0; y < bgra.height(); ++y) {
        const auto* in = reinterpret_cast<const uchar*>(bgra.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(blue.scanLine(y));
        for (int x = 0; x < bgra.width(); ++x) out[x] = qRgb(in[4 * x], in[4 * x], in[4 * x]);
    }
    // The threshold is repeated in all three colour bytes: 32 becomes 0x202020, so blue 32 is cut
    // away and 33 stays.
    const uint32_t t = MaxTransparentValue_u8i;
    if (auto region = panel::bitmapToRegion(blue, 0, t | (t << 8) | (t << 16))) panel::setWindowRegion(*this, *region);
    SetParentBackground(parentBackground_);
}

void TButton::PNGRegion(const QString& PNG_ResourceName_s16i, uint8_t MaxTransparentValue_u8i) {
    const QImage picture = skinPicture(PNG_ResourceName_s16i);
    if (picture.isNull()) return;
    panel::TImage holder;
    holder.SetPicture(picture);
    PNGRegion(&holder, MaxTransparentValue_u8i);
}

// Lifts the mask only. Points and shape flags remain, so the border still follows the outline and
// the next resize shapes the window again.
void TButton::CancelRegion() { clearMask(); }

void TButton::SetParentBackground(bool on) {
    parentBackground_ = on;
    // An opaque widget promises Qt to fill all its pixels; the promise must be off for the parent
    // to show through.
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    setAutoFillBackground(!on);
    update();
}

void TButton::SetOwnerDraw_b8p(bool on) {
    ownerDraw_ = on;
    update();
}

void TButton::SetSelected_b8p(bool on) {
    if (on == selected_) return;
    selected_ = on;
    // Selecting needs no counterpart, since paintEvent picks the down face itself; leaving the
    // state has to undo that.
    if (!on) showFace(Face::Normal);
    update();
}

void TButton::SetWordWrap_b8p(bool on) {
    if (on == wordWrap_) return;
    wordWrap_ = on;
    update();
}

void TButton::SetCaptionBorderWidth_u32p(uint32_t width) {
    if (width == captionBorderWidth_) return;
    captionBorderWidth_ = width;
    update();
}

void TButton::SetNormalImage_PNGResName_s16p(const QString& name) {
    normalName_ = name;
    loadFace(normal_, name);
    update();
}
void TButton::SetEnterImage_PNGResName_s16p(const QString& name) {
    enterName_ = name;
    loadFace(enter_, name);
    update();
}
void TButton::SetDownImage_PNGResName_s16p(const QString& name) {
    downName_ = name;
    loadFace(down_, name);
    update();
}
void TButton::SetICONImage_PNGResName_s16p(const QString& name) {
    // Just the name is kept; paintEvent fetches the picture at each paint, and an empty name means
    // no icon.
    iconName_ = name;
    update();
}

void TButton::SetDrawBorder_b8p(bool on) {
    drawBorder_ = on;
    update();
}
void TButton::SetBorderColor_Normal_n32p(int32_t color) {
    // A new colour also becomes the current one, whatever face is shown, until a mouse or
    // selection change picks by state again. The Enter and Down setters do the same.
    borderNormal_ = borderCurrent_ = color;
    update();
}
void TButton::SetBorderColor_Enter_n32p(int32_t color) {
    borderEnter_ = borderCurrent_ = color;
    update();
}
void TButton::SetBorderColor_Down_n32p(int32_t color) {
    borderDown_ = borderCurrent_ = color;
    update();
}
void TButton::SetBorderWidth_n32p(int32_t width) {
    // A width of 3 is kept as 6; negative widths become 0.
    borderWidth_ = std::clamp(width, 0, 1000) * 2;
    update();
}

void TButton::paintEvent(QPaintEvent* event) {
    if (!ownerDraw_) {
        QPushButton::paintEvent(event);
        return;
    }
    // Repeated at each paint, so it also overrides a border colour set since the last one.
    if (selected_) showFace(Face::Down);
    QPainter painter(this);
    // An empty mask means the window is unshaped, so no clip is set.
    if (!mask().isEmpty()) painter.setClipRegion(mask());
    if (!current_->isNull()) painter.drawImage(rect(), *current_);
    if (!iconName_.isEmpty()) {
        const QImage icon = skinPicture(iconName_);
        if (!icon.isNull()) painter.drawImage((width() - icon.width()) / 2, (height() - icon.height()) / 2, icon);
    }
    paintCaption(painter);
    if (drawBorder_) paintBorder(painter);
    // Called last: the handler draws over everything else, still within the mask's clip.
    if (OnPaint) OnPaint(*this, painter);
}

void TButton::paintCaption(QPainter& painter) {
    if (text().isEmpty()) return;
    // The cap keeps the unsigned width inside int32_t and the box arithmetic below from
    // overflowing.
    const auto margin = static_cast<int32_t>(std::min<uint32_t>(captionBorderWidth_, 100000));
    const QRect box = rect().adjusted(margin, margin, -margin, -margin);
    if (box.width() <= 0 || box.height() <= 0) return;
    painter.save();
    painter.setFont(font());
    // Disabled wins over hover, and hover over the normal caption colour.
    const QColor color = !isEnabled()       ? palette().color(QPalette::Disabled, QPalette::WindowText)
                         : mouseEntered_   ? QColor(Qt::white)
                                           : palette().color(QPalette::ButtonText);
    painter.setPen(color);
    // Intersecting keeps the mask's clip; the restore at the end gives the border its full area
    // back.
    painter.setClipRect(box, Qt::IntersectClip);
    const QFontMetrics metrics(font());
    if (!wordWrap_) {
        // A caption wider than the box gets a negative offset: 80 pixels in a box of 50 start 15
        // before it, and the clip trims both ends alike.
        const int x = (box.width() - metrics.horizontalAdvance(text())) / 2 + margin;
        const int y = (box.height() - metrics.height()) / 2 + margin;
        painter.drawText(QRect(x, y, metrics.horizontalAdvance(text()) + 1, metrics.height()), Qt::TextSingleLine,
                         text());
    } else {
        // Wrapping and drawing measure with the same metrics, so a line that fits here also fits
        // when painted.
        const auto widthOf = [&](const QString& s) { return metrics.horizontalAdvance(s); };
        for (const CaptionLine& line :
             wrappedCaption(text(), box.width(), box.height(), margin, metrics.height(), widthOf))
            painter.drawText(QRect(line.at, QSize(widthOf(line.text) + 1, metrics.height())), Qt::TextSingleLine,
                             line.text);
    }
    painter.restore();
}

void TButton::paintBorder(QPainter& painter) {
    painter.save();
    const QColor color = panel::qColorFromTColor(borderCurrent_);
    if ((CutCorner_b8m || usedPrevRegion_) && pointCount_ > 0) {
        // A pen of the doubled width centred on the outline: the window's
        // shape keeps its inner half, the width asked for.
        painter.setPen(QPen(color, borderWidth_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(points_.data(), pointCount_);
    } else {
        // Without an outline the doubling is undone. For a width of 3 the pen is 3 and the inset
        // 1.5, which puts the whole stroke inside the button.
        const int pen = borderWidth_ / 2;
        if (pen > 0) {
            painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            const qreal inset = pen / 2.0;
            painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        }
    }
    painter.restore();
}

void TButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // The outline depends on the size, so it is computed anew; cut corners take precedence over a
    // stored shape.
    if (CutCorner_b8m) {
        applyCutCorners();
    } else if (usedPrevRegion_) {
        Use_PrevRegion(indexPrevRegion_);
    }
}

void TButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::ParentChange) applyCutCorners();
}

void TButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (!selected_) {
        showFace(Face::Down);
        update();
    }
    if (OnMouseDown) OnMouseDown(*this, *event);
}

void TButton::mouseReleaseEvent(QMouseEvent* event) {
    // clicked() fires inside this call, so a slot that selects the button is already seen by the
    // test below.
    QPushButton::mouseReleaseEvent(event);
    if (!selected_) {
        // Qt keeps sending the mouse to the pressed button, so the release may lie outside it. The
        // test uses the full rectangle, not the mask.
        showFace(rect().contains(event->position().toPoint()) ? Face::Enter : Face::Normal);
        update();
    }
    if (OnMouseUp) OnMouseUp(*this, *event);
}

void TButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    mouseEntered_ = true;
    if (!selected_) {
        // Entering changes the border, and paintCaption turns the text white, but the picture
        // stays; the enter face appears after a release inside.
        borderCurrent_ = borderEnter_;
        update();
    }
    if (OnMouseEnter) OnMouseEnter(*this);
}

void TButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    mouseEntered_ = false;
    if (!selected_) {
        showFace(Face::Normal);
        update();
    }
    if (OnMouseLeave) OnMouseLeave(*this);
}

}  // namespace console
