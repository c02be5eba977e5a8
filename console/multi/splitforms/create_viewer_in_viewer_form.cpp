#include "console/multi/splitforms/create_viewer_in_viewer_form.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPalette>

#include <exception>

#include "console/controls/button.h"
#include "host/panel/kit/tcolor.h"
#include "platform/log.h"

namespace console {

namespace {
constexpr int32_t kButtonText = 1813;
constexpr int kTitleHeight = 0;  // borderless: no title bar above the button
constexpr QRect kButton{64, kTitleHeight + 32, 260, 44};
constexpr int kRightMargin = 64;
constexpr int kBottomMargin = 48;
constexpr int32_t kFormColor = 15657701;

platform::Log gLog{"viewer-in-viewer"};
TCreateViewerInViewerForm* gCurrent = nullptr;
}  // namespace

TCreateViewerInViewerForm::TCreateViewerInViewerForm(Links links, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), links_(std::move(links)) {
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, panel::qColorFromTColor(kFormColor));
    setPalette(pal);
    setAutoFillBackground(true);
    button_ = new TButton(this);
    button_->setGeometry(kButton);
    button_->setText(mirrorText(links_.form, kButtonText));
    connect(button_, &QPushButton::clicked, this, [this] { CreateViewerInViewer_Button_tcClick(); });
    setFixedSize(kButton.x() + kButton.width() + kRightMargin, kButton.y() + kButton.height() + kBottomMargin);
    gCurrent = this;
}

TCreateViewerInViewerForm::~TCreateViewerInViewerForm() {
    if (gCurrent == this) gCurrent = nullptr;
}

TCreateViewerInViewerForm* TCreateViewerInViewerForm::Current() { return gCurrent; }

void TCreateViewerInViewerForm::CreateViewerInViewer_Button_tcClick() {
    try {
        if (refusedWhileCycling(links_.form, *this)) return;
        if (links_.createViewerInViewer) links_.createViewerInViewer();
    } catch (const std::exception& e) {
        gLog.warnEvery(std::chrono::seconds(30), "viewer in viewer failed: %s", e.what());
        return;
    }
    close();  // the band goes as the form closes
}

void TCreateViewerInViewerForm::endBand() {
    if (gCurrent == this) gCurrent = nullptr;
    if (ended_) return;
    ended_ = true;
    if (links_.form.endSplitJoint) links_.form.endSplitJoint();
}

void TCreateViewerInViewerForm::done(int result) {
    endBand();
    QDialog::done(result);
}

// Opened at the band's corner: near the main form's right or bottom edge it moves back inside.
void TCreateViewerInViewerForm::showEvent(QShowEvent* event) {
    keepFormInside(*this, links_.form);
    QDialog::showEvent(event);
}

void TCreateViewerInViewerForm::closeEvent(QCloseEvent* event) {
    endBand();
    QDialog::closeEvent(event);
}

void TCreateViewerInViewerForm::mousePressEvent(QMouseEvent* event) {
    drag_.press(event->globalPosition().toPoint());
}

void TCreateViewerInViewerForm::mouseMoveEvent(QMouseEvent* event) {
    drag_.move(*this, event->globalPosition().toPoint(), event->buttons(), links_.form);
}

}  // namespace console
