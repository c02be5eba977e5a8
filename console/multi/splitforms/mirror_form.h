#pragma once
// What the wall mirror's tool forms share: the links every one of them needs
// (the language, the main form's bounds, the current host's case cycling and
// the end of the mirror's band), keeping a form inside the main form, moving a
// borderless form by dragging it, and the box that refuses a layout change
// while the host cycles cases. Main thread only.
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class TLanguageManager;

namespace console {

struct TMirrorFormLinks {
    const TLanguageManager* language = nullptr;  // none: empty captions
    std::function<QRect()> mainFormBounds;      // screen coordinates
    std::function<bool()> caseCycling;          // the current host cycles its cases
    std::function<void()> endSplitJoint;        // the mirror drops its band and drawn area
};

// The rectangle moved inside bounds, the sides taken left, top, right, bottom
// in that order: a form wider than the bounds ends at their right edge.
QRect keepInside(QRect form, const QRect& bounds);

// The form's language text by number.
QString mirrorText(const TMirrorFormLinks& links, int32_t number);

// True (after the box was shown and closed) while the current host cycles its
// cases: the box names the reason, centred on the form, kept on the main
// form's screen.
bool refusedWhileCycling(const TMirrorFormLinks& links, QWidget& form);

// Moves a borderless form by the cursor's travel with the left button held,
// kept inside the main form's bounds.
class TFormDrag {
public:
    void press(QPoint globalCursor) { MousePoint_rm = globalCursor; }
    void move(QWidget& form, QPoint globalCursor, Qt::MouseButtons held, const TMirrorFormLinks& links);

private:
    QPoint MousePoint_rm;
};

// The form's own rectangle kept inside the main form (nothing without bounds).
void keepFormInside(QWidget& form, const TMirrorFormLinks& links);

}  // namespace console
