#include "host/panel/kit/form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/regions.h"
#include "host/panel/kit/tcolor.h"

namespace panel {
namespace {

constexpr int32_t kFormColor = 0xEEEAE5;
constexpr int32_t kTitleHeight = 44;
constexpr int32_t kCaptionLeft = 56;
constexpr int32_t kCaptionTop = 8;
constexpr int32_t kCaptionHeight = 32;
constexpr int32_t kCornerEllipse = 20;

const QString kTitlePicture = QStringLiteral("Form_Title_KWX");
const QString kCloseNormal = QStringLiteral("Form_Close_KWX_1");
const QString kCloseHovered = QStringLiteral("Form_Close_KWX_2");
const QString kClosePressed = QStringLiteral("Form_Close_KWX_3");

QRect desktopRect() {
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens()) all = all.united(screen->geometry());
    return all;
}

// Keeps [pos, pos + size) inside [low, high) where it fits, the low edge first.
int clampedStart(int pos, int size, int low, int high) {
    if (pos < low) return low;
    if (pos + size > high) return high - size;
    return pos;
}

}  // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, qColorFromTColor(kFormColor));
    setPalette(pal);
    setAutoFillBackground(true);

    Title_Image_tm = new TImage(this);
    Title_Image_tm->setFixedHeight(kTitleHeight);
    Title_Image_tm->SetStretch(true);
    Title_Image_tm->LoadPNGFromResourceName(kTitlePicture);
    Title_Image_tm->OnMouseDown = [this](TImage&, QMouseEvent& e) { dragStart(e.globalPosition().toPoint()); };
    Title_Image_tm->OnMouseMove = [this](TImage&, QMouseEvent& e) {
        if (e.buttons() & Qt::LeftButton) dragTo(e.globalPosition().toPoint());
    };
    Title_Image_tm->show();
    Title_Image_tm->lower();

    Caption_Label_tm = new TLabel(this);
    Caption_Label_tm->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette white = Caption_Label_tm->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Caption_Label_tm->setPalette(white);
    Caption_Label_tm->setGeometry(16, kCaptionTop, 200, kCaptionHeight);
    // The caption lies on the title: pressing on it drags as the title does.
    Caption_Label_tm->setAttribute(Qt::WA_TransparentForMouseEvents);
    Caption_Label_tm->setText(windowTitle());
    Caption_Label_tm->show();
    Caption_Label_tm->raise();

    CloseButton_Image_tm = new TImage(this);
    CloseButton_Image_tm->SetAutoSize(true);
    CloseButton_Image_tm->LoadPNGFromResourceName(kCloseNormal);
    CloseButton_Image_tm->OnMouseDown = [](TImage& b, QMouseEvent&) { b.LoadPNGFromResourceName(kClosePressed); };
    CloseButton_Image_tm->OnMouseUp = [](TImage& b, QMouseEvent&) { b.LoadPNGFromResourceName(kCloseNormal); };
    CloseButton_Image_tm->OnMouseEnter = [](TImage& b) { b.LoadPNGFromResourceName(kCloseHovered); };
    CloseButton_Image_tm->OnMouseLeave = [](TImage& b) { b.LoadPNGFromResourceName(kCloseNormal); };
    CloseButton_Image_tm->OnClick = [this](TImage&) { close(); };
    CloseButton_Image_tm->show();
    CloseButton_Image_tm->raise();

    layoutTitle();
    SetDisplayDragImage(this);
}

TForm::~TForm() = default;

void TForm::SetCaption(const QString& caption) {
    setWindowTitle(caption);
    Caption_Label_tm->setText(caption);
}

void TForm::SetTitleVisible_b8p(bool visible) {
    titleVisible_ = visible;
    Title_Image_tm->setVisible(visible);
    Caption_Label_tm->setVisible(visible);
    CloseButton_Image_tm->setVisible(visible);
}

void TForm::SetRoundRect_b8p(bool on) {
    if (on == roundRect_) return;
    roundRect_ = on;
    if (on) applyRoundRect();
}

int32_t TForm::TitleHeight_n32p() const { return titleVisible_ ? Title_Image_tm->height() : 0; }

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTitle();
    if (roundRect_) applyRoundRect();
}

void TForm::layoutTitle() {
    if (!Title_Image_tm) return;
    Title_Image_tm->setGeometry(0, 0, width(), kTitleHeight);
    Title_Image_tm->lower();
    const int32_t closeWidth = CloseButton_Image_tm->width();
    CloseButton_Image_tm->move(width() - closeWidth, 0);
    CloseButton_Image_tm->raise();
    Caption_Label_tm->setGeometry(kCaptionLeft, kCaptionTop, std::max(0, width() - 4 * closeWidth - kCaptionLeft),
                                  kCaptionHeight);
}

void TForm::applyRoundRect() {
    setWindowRegion(*this, roundRectRegion(width() + 1, height() + 1, kCornerEllipse, kCornerEllipse));
}

void TForm::dragStart(QPoint globalAt) { MousePoint_rm = globalAt; }

void TForm::dragTo(QPoint globalAt) {
    const QRect d = desktopRect();
    const int left = clampedStart(x() + globalAt.x() - MousePoint_rm.x(), width(), d.left(), d.left() + d.width());
    const int top = clampedStart(y() + globalAt.y() - MousePoint_rm.y(), height(), d.top(), d.top() + d.height());
    move(left, top);
    MousePoint_rm = globalAt;
}

}  // namespace panel
