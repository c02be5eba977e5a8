/*
 * Builds and runs a modal confirmation box whose height follows its text. The constructor sets
 * texts and looks and lays the parts out once; showEvent() lays them out again, since the kind may
 * have been set in between. Clicks end the modal loop with a result that ShowModal() reduces to OK
 * or Cancel. Dragging goes through SetLeft() and SetTop(), so it obeys the same limits as placing
 * by a caller.
 */
#include "host/core/start/message_box_form.h"

#include <QFont>
#include <QMouseEvent>
#include <QPalette>

#include "host/panel/kit/language_text.h"
#include "host/panel/kit/tcolor.h"

namespace {
constexpr int kDesignWidth = 582;
constexpr int kMargin = 24;
constexpr int kTitleHeight = 0;  // borderless: no title bar above the text
constexpr int kButtonGap = 16;
constexpr QSize kButtonSize{132, 44};
constexpr int32_t kBoxColor = 15657701;
// Numbers of the button texts, looked up through languageText().
constexpr int kOkText = 32;
constexpr int kCancelText = 33;
}  // namespace

TMessageBoxForm::TMessageBoxForm(const QString& Info_s16i, const QString& Caption_s16i,
                                 const TLanguageManager* language, viewers::TRect wallBounds, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      language_(language),
      wallBounds_(wallBounds),
      info_(this),
      ok_(this),
      cancel_(this) {
    setWindowTitle(Caption_s16i);
    // The divisor is a double on purpose: whole-number division would give 0, an invisible box.
    setWindowOpacity(240 / 255.0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, panel::qColorFromTColor(kBoxColor));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(QFont(QString::fromUtf8("黑体")));
    QFont big = font();
    big.setPointSize(26);
    info_.setFont(big);
    info_.setAlignment(Qt::AlignCenter);
    info_.setWordWrap(true);
    info_.setText(Info_s16i);
    for (QPushButton* b : {&ok_, &cancel_}) {
        b->setFlat(true);
        // The size is fixed here because placeParts() only moves the buttons.
        b->resize(kButtonSize);
    }
    ok_.setDefault(true);
    connect(&ok_, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(&cancel_, &QPushButton::clicked, this, [this] { done(mrCancel); });
    ShowObjectCaption();
    placeParts();
}

void TMessageBoxForm::ShowObjectCaption() {
    ok_.setText(panel::languageText(language_, kOkText));
    cancel_.setText(panel::languageText(language_, kCancelText));
}

// The label keeps the design width and grows downwards with its text; the
// buttons sit under it, as a centred pair or OK alone.
void TMessageBoxForm::placeParts() {
    // The label gets 582 - 48 = 534 pixels; the form adds the margins back to reach 582.
    const int labelWidth = kDesignWidth - 2 * kMargin;
    info_.setGeometry(kMargin, kTitleHeight + kMargin, labelWidth, info_.heightForWidth(labelWidth));
    const int formWidth = labelWidth + 2 * kMargin;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A label 40 high from 24
    // ends at 63, and the buttons start at 80.
    const int buttonTop = info_.geometry().bottom() + 1 + kButtonGap;
    // Any kind but KindOk shows both buttons. The pair takes 280 pixels, so OK starts at 151 and
    // Cancel at 299; OK alone starts at 225.
    const bool pair = Kind_u8m != KindOk;
    cancel_.setVisible(pair);
    const int row = pair ? 2 * kButtonSize.width() + kButtonGap : kButtonSize.width();
    const int okLeft = (formWidth - row) / 2;
    ok_.move(okLeft, buttonTop);
    cancel_.move(okLeft + kButtonSize.width() + kButtonGap, buttonTop);
    setFixedSize(formWidth, buttonTop + kButtonSize.height() + kMargin);
}

void TMessageBoxForm::showEvent(QShowEvent* event) {
    placeParts();
    QDialog::showEvent(event);
}

int32_t TMessageBoxForm::ShowModal() {
    const int result = exec();
    // Escape, for example, ends the dialog with 0, which is neither of the two results.
    return result == mrOk ? mrOk : mrCancel;  // closed any other way counts as Cancel
}

// With a width of 582 and a right edge of 1920, a request for 1500 becomes 1338.
void TMessageBoxForm::SetLeft(int32_t v) {
    if (v + width() > wallBounds_.Right)
        v = wallBounds_.Right - width();
    move(v, y());
}

void TMessageBoxForm::SetTop(int32_t v) {
    if (v + height() > wallBounds_.Bottom)
        v = wallBounds_.Bottom - height();
    move(x(), v);
}

// Presses on the label reach here too: a label passes mouse presses on.
void TMessageBoxForm::mousePressEvent(QMouseEvent* event) {
    // Global coordinates, because the box moves under the pointer and local ones would shift with
    // it.
    MousePoint_rm = event->globalPosition().toPoint();
}

void TMessageBoxForm::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint now = event->globalPosition().toPoint();
    const QPoint travel = now - MousePoint_rm;
    SetLeft(x() + travel.x());
    SetTop(y() + travel.y());
    // Taken anew at each move, so the next travel is only the step since this event, even when the
    // box was held at an edge.
    MousePoint_rm = now;
}
