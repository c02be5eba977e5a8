#include "console/controls/number_box.h"

#include <QEvent>
#include <QTimer>

#include "console/controls/control_geometry.h"
#include "console/controls/skin.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"

namespace console {
namespace {
constexpr int kRepeatMs = 300;
}

TNumberBox::TNumberBox(QWidget* parent) : QSpinBox(nullptr) {
    registerSkinPictures();
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    panel_ = new panel::TPanel(nullptr);
    up_ = new panel::TImage(panel_);
    down_ = new panel::TImage(panel_);
    for (auto* arrow : {up_, down_}) arrow->setAlignment(Qt::AlignCenter);
    timer_ = new QTimer(this);
    timer_->setInterval(kRepeatMs);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { stepBy(repeat_.tick()); });
    bindArrow(up_, QStringLiteral("EditArrow_Up"), +1);
    bindArrow(down_, QStringLiteral("EditArrow_Down"), -1);
    // A panel freed by its own parent first takes the arrows with it.
    panel_->OnDestroy = [this](panel::TPanel&) {
        timer_->stop();
        panel_ = nullptr;
        up_ = down_ = nullptr;
    };
    panel_->installEventFilter(this);
    panel::SetDisplayDragImage(this);
    panel::SetDisplayDragImage(panel_);
    if (parent) SetParent(parent);
    // A box handed to a parent with the plain QWidget call is taken onto its
    // panel once the caller is done placing it.
    QTimer::singleShot(1, this, [this] {
        if (panel_ && parentWidget() && parentWidget() != panel_) adopt(parentWidget());
    });
}

bool TNumberBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_ && event->type() == QEvent::Resize) layout();
    return QSpinBox::eventFilter(watched, event);
}

TNumberBox::~TNumberBox() {
    timer_->stop();
    if (panel_) {
        panel_->OnDestroy = nullptr;
        panel_->removeEventFilter(this);
        setParent(panel_->parentWidget());
        delete panel_;
    }
}

void TNumberBox::bindArrow(panel::TImage* arrow, const QString& name, int32_t step) {
    const auto face = [arrow, name](int state) { arrow->LoadPNGFromResourceName(name + QStringLiteral("_%1").arg(state)); };
    face(1);
    arrow->OnMouseDown = [this, face, step](panel::TImage&, QMouseEvent&) {
        face(3);
        repeat_.press(step);
        timer_->start();
    };
    arrow->OnMouseUp = [this, face](panel::TImage&, QMouseEvent&) {
        face(1);
        timer_->stop();
    };
    arrow->OnClick = [this](panel::TImage&) {
        stepBy(repeat_.click());
        if (OnClick_fm) OnClick_fm(*this);
    };
    arrow->OnMouseEnter = [face](panel::TImage&) { face(2); };
    arrow->OnMouseLeave = [face](panel::TImage&) { face(1); };
}

void TNumberBox::stepBy(int32_t step) {
    if (step == 0) return;
    // The spin box keeps the value within its limits.
    setValue(value() + step);
    update();
}

void TNumberBox::SetParent(QWidget* parent) { adopt(parent); }

void TNumberBox::adopt(QWidget* parent) {
    if (!panel_) {
        setParent(parent);
        return;
    }
    const QRect bounds = geometry();
    panel_->setParent(parent);
    panel_->setGeometry(bounds);
    panel_->show();
    setParent(panel_);
    background_.show(background_.kept());
    layout();
    show();
}

void TNumberBox::layout() {
    if (!panel_ || parentWidget() != panel_) return;
    const auto pictureWidth = [](const panel::TImage* arrow) { return arrow->Picture().width(); };
    const NumberBoxLayout l = numberBoxLayout(panel_->width(), panel_->height(), pictureWidth(up_), pictureWidth(down_));
    up_->setGeometry(l.up);
    setGeometry(l.edit);
    down_->setGeometry(l.down);
    if (OnResize_fm) OnResize_fm(*this);
}

void TNumberBox::SetParentBackground(bool on) {
    background_.set(on, hasFocus());
}

QRect TNumberBox::BoundsRect() const {
    return panel_ && parentWidget() == panel_ ? panel_->geometry() : geometry();
}

void TNumberBox::SetBoundsRect(const QRect& r) {
    if (panel_ && parentWidget() == panel_) {
        panel_->setGeometry(r);
    } else {
        setGeometry(r);
    }
}

bool TNumberBox::Visible() const { return panel_ ? !panel_->isHidden() : !isHidden(); }
void TNumberBox::Show() { panel_ ? panel_->show() : show(); }
void TNumberBox::Hide() { panel_ ? panel_->hide() : hide(); }

void TNumberBox::Refresh() {
    if (!panel_) return;
    panel_->update();
    up_->update();
    down_->update();
}

void TNumberBox::focusInEvent(QFocusEvent* event) {
    QSpinBox::focusInEvent(event);
    background_.focusIn();
    if (OnEnter_fm) OnEnter_fm(*this);
}

void TNumberBox::focusOutEvent(QFocusEvent* event) {
    QSpinBox::focusOutEvent(event);
    background_.focusOut();
    if (OnExit_fm) OnExit_fm(*this);
}

}  // namespace console
