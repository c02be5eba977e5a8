/*
 * Paints one of two pictures and hands Qt's mouse events to optional callbacks. A successful load
 * swaps the picture, re-applies the size and asks for a repaint; enter and leave set the flag by
 * which paintEvent() chooses the picture. A click is pieced together from a left press and a left
 * release inside the control, and is reported after the release itself.
 */
#include "players/media/playctrl/t_image.h"

#include <QMouseEvent>
#include <QPainter>

// Outside any namespace, as Q_INIT_RESOURCE needs; a static library's resource
// initialiser is dropped by the linker unless something refers to it.
static void registerControllerPictures() {
    Q_INIT_RESOURCE(playctrl);
}

namespace playctrl {
namespace {

QString picturePath(const QString& name) {
    // The static makes the registration run once, before the first resource path is handed out.
    static const bool registered = (registerControllerPictures(), true);
    (void)registered;
    return QStringLiteral(":/playctrl/%1.png").arg(name);
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) { setMouseTracking(false); }

void TImage::SetAutoSize_b8p(bool on) {
    AutoSize_b8m = on;
    applyAutoSize();
}

void TImage::setStretched(bool on) {
    stretched_ = on;
    update();
}

bool TImage::LoadFromResourceName(const QString& name) {
    // Loaded into a local, because a failed QPixmap::load() leaves the pixmap null and would lose
    // the picture shown.
    QPixmap p;
    if (!p.load(picturePath(name))) return false;
    name_ = name;
    picture_ = p;
    applyAutoSize();
    update();
    return true;
}

bool TImage::LoadFromFile(const QString& path) {
    QPixmap p;
    if (!p.load(path)) return false;
    name_.clear();
    picture_ = p;
    applyAutoSize();
    update();
    return true;
}

void TImage::setHoverResourceName(const QString& name) {
    // Cleared first, so a name that does not load leaves no hover picture and paintEvent() stays
    // with the normal one.
    hoverPicture_ = QPixmap();
    if (!name.isEmpty()) hoverPicture_.load(picturePath(name));
    update();
}

void TImage::applyAutoSize() {
    if (AutoSize_b8m && !picture_.isNull()) resize(picture_.size());
}

void TImage::paintEvent(QPaintEvent*) {
    const QPixmap& p = hovered_ && !hoverPicture_.isNull() ? hoverPicture_ : picture_;
    if (p.isNull()) return;
    QPainter painter(this);
    if (stretched_) painter.drawPixmap(rect(), p);
    else painter.drawPixmap(0, 0, p);
}

void TImage::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
    if (OnMouseEnter) OnMouseEnter();
}

void TImage::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
    if (OnMouseLeave) OnMouseLeave();
}

void TImage::mousePressEvent(QMouseEvent* e) {
    // The latest press decides: a right press during a left one clears the flag, and the left
    // release that follows is no click.
    pressed_ = e->button() == Qt::LeftButton;
    if (OnMouseDown) OnMouseDown(e->button(), e->buttons(), e->globalPosition());
}

void TImage::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(e->button(), e->buttons(), e->globalPosition());
}

void TImage::mouseReleaseEvent(QMouseEvent* e) {
    // Worked out before pressed_ is cleared and before OnMouseUp runs, so the handler cannot
    // change the outcome.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (OnMouseUp) OnMouseUp(e->button(), e->buttons(), e->globalPosition());
    if (click && OnClick) OnClick();
}

}  // namespace playctrl
