#include "host/panel/kit/button.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <exception>

#include "host/panel/kit/button_faces.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/kit_resources.h"
#include "host/panel/kit/regions.h"
#include "host/panel/kit/tcolor.h"
#include "platform/log.h"

namespace panel {
namespace {
const platform::Log gLog("kit");

// The simple bar's line while not hovered: a fixed blue, whatever the face.
constexpr int32_t kSimpleBarLineColor = 0xD8A342;

void fillRoundFace(const TButton& b, QPainter& p) {
    const int32_t r = buttonCornerSize(b.width(), b.height());
    QPainterPath path;
    path.addRoundedRect(QRectF(b.rect()), r / 2.0, r / 2.0);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(path, b.faceColor());
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Text origin shift: one right and one up while hovered, not pressed.
QPoint hoverShift(const TButton& b) {
    return b.Entered_b8p() && !b.Downed_b8p() ? QPoint(1, -1) : QPoint(0, 0);
}

// x and y are the text's top-left; the clip is given as left, top, right, bottom.
void drawCaption(const TButton& b, QPainter& p, QPoint at, const QRect& clip, const QColor& color) {
    if (b.text().isEmpty()) return;
    p.save();
    p.setFont(b.font());
    p.setPen(color);
    p.setBrush(Qt::NoBrush);
    p.setClipRect(clip);
    p.drawText(at.x(), at.y() + p.fontMetrics().ascent(), b.text());
    p.restore();
}

QPoint centredOrigin(const TButton& b) {
    const QFontMetrics fm(b.font());
    const int x = std::max(2, (b.width() - fm.horizontalAdvance(b.text())) / 2);
    const int y = std::max(2, (b.height() - fm.height()) / 2);
    return {x, y};
}

void drawCentredCaption(const TButton& b, QPainter& p, QPoint shift, const QColor& color) {
    const QPoint c = centredOrigin(b);
    const QPoint at = c + shift;
    drawCaption(b, p, at, QRect(QPoint(at.x(), at.y()), QPoint(b.width() - c.x() - 1, b.height() - c.y() - 1)),
                color);
}

void drawPolylines(QPainter& p, const std::array<Polyline3, 4>& lines) {
    for (const Polyline3& line : lines) p.drawPolyline(line.data(), static_cast<int>(line.size()));
}

QColor chevronColor(const TButton& b) {
    return qColorFromTColor(b.Entered_b8p() || b.Downed_b8p() ? b.Color_Font_Enter_n32p : b.Color_Font_Normal_n32p);
}

// The state's picture; a state without one shows the normal picture, so a
// repaint never leaves the face blank.
QString pictureName(const TButton& b) {
    const QString& wanted = b.Downed_b8p()    ? b.ResName_DownImage_s16p
                            : b.Entered_b8p() ? b.ResName_EnterImage_s16p
                                              : b.ResName_NormalImage_s16p;
    return wanted.isEmpty() ? b.ResName_NormalImage_s16p : wanted;
}

void drawImageFace(const TButton& b, QPainter& p) {
    const QImage picture = loadResourcePicture(pictureName(b));
    if (!picture.isNull()) {
        if (b.RegionByImage_b8p())
            p.drawImage(QPoint(0, 0), picture);
        else
            p.drawImage(b.rect(), picture);
    }
    const QPoint shift = b.Downed_b8p() ? QPoint(-1, 1) : hoverShift(b);
    drawCentredCaption(b, p, shift, b.palette().color(QPalette::ButtonText));
}

void drawRoundFace(const TButton& b, QPainter& p) {
    fillRoundFace(b, p);
    const QPoint at = centredOrigin(b) + hoverShift(b);
    drawCaption(b, p, at, b.rect().adjusted(0, 0, -2, -2), b.textColor());
}

void drawFlatFace(const TButton& b, QPainter& p) {
    p.fillRect(b.rect(), b.faceColor());
    p.setPen(b.faceColor());
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(b.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    drawCentredCaption(b, p, hoverShift(b), b.textColor());
}

void drawOnOffBarFace(const TButton& b, QPainter& p) {
    fillRoundFace(b, p);
    const int32_t r = buttonCornerSize(b.width(), b.height());
    const QFontMetrics fm(b.font());
    const QPoint at = QPoint(2 * r, std::max(2, (b.height() - fm.height()) / 2)) + hoverShift(b);
    drawCaption(b, p, at, QRect(QPoint(0, 0), QPoint(b.width() - 2 * r - 32 - 1, b.height() - 2 - 1)),
                b.textColor());
    p.setPen(QPen(chevronColor(b), 1));
    drawPolylines(p, onOffBarChevrons(b.width(), b.height(), b.Opened_b8p()));
}

void drawSimpleOnOffBarFace(const TButton& b, QPainter& p) {
    p.fillRect(b.rect(), b.faceColor());
    p.setPen(QPen(chevronColor(b), 3));
    drawPolylines(p, simpleBarChevrons(b.width(), b.height(), b.Opened_b8p()));
    const int32_t line = !b.isEnabled()   ? b.Color_Font_Disabled_n32m
                         : b.Entered_b8p() ? b.Color_Font_Enter_n32p
                                           : kSimpleBarLineColor;
    p.setPen(QPen(qColorFromTColor(line), 3));
    const auto points = simpleBarLine(b.width(), b.height(), b.Opened_b8p());
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
}

// Indexed by EButton_DrawKind.
constexpr void (*kFaces[])(const TButton&, QPainter&) = {
    drawImageFace, drawRoundFace, drawFlatFace, drawOnOffBarFace, drawSimpleOnOffBarFace,
};
static_assert(std::size(kFaces) == E_Button_DrawKind_SimpleOnOffBar + 1);

bool roundShaped(EButton_DrawKind kind) {
    return kind == E_Button_DrawKind_Round || kind == E_Button_DrawKind_OnOffBar;
}

}  // namespace

TButton::TButton(QWidget* parent) : QPushButton(parent) { SetDisplayDragImage(this); }

TButton::~TButton() = default;

void TButton::SetOwnerDraw_b8p(bool on) {
    if (on == ownerDraw_) return;
    ownerDraw_ = on;
    // White suits only the faces drawn here; the style's own face keeps the
    // style's caption colour, or a plain button would read white on white.
    QPalette pal = palette();
    if (on) pal.setColor(QPalette::ButtonText, Qt::white);
    else pal.setColor(QPalette::ButtonText, QPalette().color(QPalette::ButtonText));
    setPalette(pal);
    if (on && roundShaped(drawKind_)) {
        const int32_t r = buttonCornerSize(width(), height());
        setWindowRegion(*this, roundRectRegion(width() + 1, height() + 1, r, r));
    }
    update();
}

void TButton::SetOpened_b8p(bool opened) {
    opened_ = opened;
    update();
}

void TButton::Region_RGN(const QRegion& RGN_u32i) {
    setWindowRegion(*this, RGN_u32i);
    update();
}

bool TButton::Region_BITMAP(const QImage& BMP_u32i, int32_t TransparentColor_n32i, uint32_t Tolerance_u32i) {
    const auto region = bitmapToRegion(BMP_u32i, TransparentColor_n32i, Tolerance_u32i);
    if (!region) return false;
    regionByImage_ = true;
    transparentColor_ = TransparentColor_n32i;
    setWindowRegion(*this, *region);
    update();
    return true;
}

bool TButton::Region_BMPResName(const QString& ResName_BMP_s16i, int32_t TransparentColor_n32i,
                                uint32_t Tolerance_u32i) {
    const QImage picture = loadResourcePicture(ResName_BMP_s16i);
    if (picture.isNull()) {
        gLog.warn("button shape: no picture resource \"%s\"", qPrintable(ResName_BMP_s16i));
        return false;
    }
    return Region_BITMAP(picture, TransparentColor_n32i, Tolerance_u32i);
}

bool TButton::Region_BMPFileName(const QString& FileName_BMP_s16i, int32_t TransparentColor_n32i,
                                 uint32_t Tolerance_u32i) {
    QImageReader reader(FileName_BMP_s16i);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        gLog.warn("button shape: %s: %s", qPrintable(FileName_BMP_s16i), qPrintable(reader.errorString()));
        return false;
    }
    return Region_BITMAP(picture, TransparentColor_n32i, Tolerance_u32i);
}

QColor TButton::faceColor() const {
    return qColorFromTColor(downed_ ? Color_Down_n32p : entered_ ? Color_Enter_n32p : Color_Normal_n32p);
}

QColor TButton::textColor() const {
    if (!isEnabled()) return qColorFromTColor(Color_Font_Disabled_n32m);
    return qColorFromTColor(entered_ || downed_ ? Color_Font_Enter_n32p : Color_Font_Normal_n32p);
}

void TButton::paintEvent(QPaintEvent* event) {
    if (!ownerDraw_) {
        QPushButton::paintEvent(event);
        return;
    }
    // A face that fails to draw stays as far as it got; the button still works.
    try {
        QPainter painter(this);
        kFaces[drawKind_ <= E_Button_DrawKind_SimpleOnOffBar ? drawKind_ : E_Button_DrawKind_Flat](*this, painter);
    } catch (const std::exception& e) {
        gLog.warnEvery(std::chrono::seconds(30), "button face: %s", e.what());
    }
}

void TButton::stateChanged() {
    if (ownerDraw_) update();
}

void TButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        downed_ = true;
        stateChanged();
    }
    QPushButton::mousePressEvent(event);
}

void TButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        downed_ = false;
        stateChanged();
    }
    QPushButton::mouseReleaseEvent(event);
}

void TButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        downed_ = true;
        stateChanged();
    }
    QPushButton::mouseDoubleClickEvent(event);
}

void TButton::enterEvent(QEnterEvent* event) {
    entered_ = true;
    stateChanged();
    if (ownerDraw_ && OnMouseEnter_fp) OnMouseEnter_fp(*this);
    QPushButton::enterEvent(event);
}

void TButton::leaveEvent(QEvent* event) {
    entered_ = false;
    stateChanged();
    if (ownerDraw_ && OnMouseLeave_fp) OnMouseLeave_fp(*this);
    QPushButton::leaveEvent(event);
}

void TButton::focusInEvent(QFocusEvent* event) {
    focused_ = true;
    QPushButton::focusInEvent(event);
}

void TButton::focusOutEvent(QFocusEvent* event) {
    focused_ = false;
    QPushButton::focusOutEvent(event);
}

}  // namespace panel
