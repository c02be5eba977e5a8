#include "console/multi/splitforms/mirror_form.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/config/language_manager.h"
#include "host/core/start/message_box_form.h"
#include "host/panel/kit/language_text.h"

namespace console {

namespace {
constexpr int32_t kCyclingText = 1839;
constexpr int32_t kPromptCaption = 119;

QRect screenOf(const QRect& mainForm) {
    QScreen* screen = QGuiApplication::screenAt(mainForm.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : mainForm;
}
}  // namespace

QRect keepInside(QRect form, const QRect& bounds) {
    if (form.left() < bounds.left()) form.moveLeft(bounds.left());
    if (form.top() < bounds.top()) form.moveTop(bounds.top());
    if (form.right() > bounds.right()) form.moveRight(bounds.right());
    if (form.bottom() > bounds.bottom()) form.moveBottom(bounds.bottom());
    return form;
}

QString mirrorText(const TMirrorFormLinks& links, int32_t number) { return panel::languageText(links.language, number); }

bool refusedWhileCycling(const TMirrorFormLinks& links, QWidget& form) {
    if (!links.caseCycling || !links.caseCycling()) return false;
    const QRect main = links.mainFormBounds ? links.mainFormBounds() : form.frameGeometry();
    const QRect screen = screenOf(main);
    TMessageBoxForm box(mirrorText(links, kCyclingText), mirrorText(links, kPromptCaption), links.language,
                        viewers::TRect{screen.left(), screen.top(), screen.right() + 1, screen.bottom() + 1},
                        &form);
    box.SetKind_u8p(TMessageBoxForm::KindOk);
    const QRect at = form.frameGeometry();
    box.SetLeft(at.left() + (at.width() - box.width()) / 2);
    box.SetTop(at.top() + (at.height() - box.height()) / 2);
    box.ShowModal();
    return true;
}

void TFormDrag::move(QWidget& form, QPoint globalCursor, Qt::MouseButtons held, const TMirrorFormLinks& links) {
    if (!(held & Qt::LeftButton)) return;
    const QPoint travel = globalCursor - MousePoint_rm;
    MousePoint_rm = globalCursor;
    QRect r = form.frameGeometry().translated(travel);
    if (links.mainFormBounds) r = keepInside(r, links.mainFormBounds());
    form.move(r.topLeft());
}

void keepFormInside(QWidget& form, const TMirrorFormLinks& links) {
    if (!links.mainFormBounds) return;
    form.move(keepInside(form.frameGeometry(), links.mainFormBounds()).topLeft());
}

}  // namespace console
