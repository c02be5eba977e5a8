/*
 * Shows a small always-on-top logo window that stands in for the minimised wall. The size is
 * worked out once from the logo, while the place is read from the wall at each ShowSign(). Showing
 * starts the timer that raises the sign, and hiding by any route stops it in hideEvent(). A
 * double-click calls the restore hook and then hides the sign.
 */
#include "host/core/start/minimised_sign_form.h"

#include <QPalette>
#include <QPixmap>

#include "host/panel/kit/tcolor.h"
#include "platform/log.h"

namespace {
constexpr int32_t kSignColor = 16753715;
constexpr int kGapTop = 64;
constexpr int kGapRight = 32;
}  // namespace

QSize minimisedSignSize(uint32_t logoWidth, uint32_t logoHeight) {
    // Besides squares, this takes out a zero side before the division below.
    if (logoWidth == logoHeight || logoWidth == 0 || logoHeight == 0)
        return {100, 100};
    const bool wide = logoWidth > logoHeight;
    const double ratio = wide ? double(logoWidth) / logoHeight : double(logoHeight) / logoWidth;
    // A 300 x 200 logo has ratio 1.5 and gives 132 x 88; 100 x 200 has exactly 2, takes the
    // smaller short side and gives 64 x 128.
    const int shortSide = ratio < 2 ? 88 : 64;
    const int longSide = static_cast<int>(shortSide * ratio);
    return wide ? QSize(longSide, shortSide) : QSize(shortSide, longSide);
}

TMinisizeSystemSingForm::TMinisizeSystemSingForm(const common::LogoPicture& logo, Hooks hooks)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      hooks_(std::move(hooks)),
      logoSize_(minimisedSignSize(logo.width, logo.height)),
      logoImage_(this) {
    setWindowOpacity(230 / 255.0);
    setAutoFillBackground(true);
    setColor(kSignColor);
    QPixmap picture;
    // A picture that fails to decode is only logged: the sign still appears as a plain coloured
    // area that takes the double-click.
    if (!picture.loadFromData(logo.png.data(), static_cast<uint>(logo.png.size()), "PNG"))
        platform::Log("host").warn("minimised sign: the logo picture (%zu bytes) does not decode", logo.png.size());
    logoImage_.setPixmap(picture);
    logoImage_.setScaledContents(true);
    // The form itself takes the pointer: hover colour and double-click.
    logoImage_.setAttribute(Qt::WA_TransparentForMouseEvents);
    Timer1_.setInterval(6000);
    connect(&Timer1_, &QTimer::timeout, this, [this] { raise(); });
}

void TMinisizeSystemSingForm::ShowSign() {
    const viewers::TRect wall = hooks_.wallRect ? hooks_.wallRect() : viewers::TRect{};
    // The size comes first, since rect() and width() below read it. With a right edge of 1920, a
    // top of 0 and a sign 132 wide, it lands at 1756, 64.
    setFixedSize(logoSize_);
    logoImage_.setGeometry(rect());
    move(wall.Right - width() - kGapRight, wall.Top + kGapTop);
    show();
    raise();
    Timer1_.start();
}

void TMinisizeSystemSingForm::CloseSign() {
    hide();
}

// The colour shows because the form fills its own background from the palette's Window role.
void TMinisizeSystemSingForm::setColor(int32_t color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, panel::qColorFromTColor(color));
    setPalette(pal);
}

void TMinisizeSystemSingForm::enterEvent(QEnterEvent*) { setColor(panel::clBlack); }
void TMinisizeSystemSingForm::leaveEvent(QEvent*) { setColor(kSignColor); }

void TMinisizeSystemSingForm::mouseDoubleClickEvent(QMouseEvent*) {
    if (hooks_.restoreWall)
        hooks_.restoreWall();
    CloseSign();
}

void TMinisizeSystemSingForm::hideEvent(QHideEvent* event) {
    Timer1_.stop();
    QWidget::hideEvent(event);
}
