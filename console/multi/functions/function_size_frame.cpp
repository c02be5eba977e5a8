#include "console/multi/functions/function_size_frame.h"

#include <QPainter>

#include "console/controls/button.h"

namespace console::functions {

TFunctionButtonFrame::TFunctionButtonFrame() {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

// Half a handle outside the button on each side, so the handles sit on its edges.
void TFunctionButtonFrame::FrameButton(console::TButton& button) {
    button_ = &button;
    if (parentWidget() != button.parentWidget()) setParent(button.parentWidget());
    const int half = kHandleSize / 2;
    setGeometry(button.geometry().adjusted(-half, -half, half, half));
    show();
    raise();
}

void TFunctionButtonFrame::HideFrame() {
    hide();
    if (button_) button_->update();
}

void TFunctionButtonFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor colour(0x58, 0x9c, 0xff, kAlpha);
    const int half = kHandleSize / 2;
    p.setPen(QPen(colour, 1));
    p.drawRect(rect().adjusted(half, half, -half - 1, -half - 1));
    const int w = width() - kHandleSize, h = height() - kHandleSize;
    for (int x : {0, w / 2, w})
        for (int y : {0, h / 2, h})
            if (x != w / 2 || y != h / 2) p.fillRect(x, y, kHandleSize, kHandleSize, colour);
}

}  // namespace console::functions
