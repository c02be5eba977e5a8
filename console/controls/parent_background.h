#pragma once
// The parent-background switch of the console's edits and boxes: the chosen
// value is kept, a control that has the focus shows its own background, and
// the kept value comes back when the focus goes. Each control says how it
// applies the switch (an edit on itself, a memo on its viewport too).
#include <QWidget>

#include <functional>
#include <utility>

namespace console {

class ParentBackgroundSwitch {
public:
    using Apply = std::function<void(bool parentBackground)>;
    explicit ParentBackgroundSwitch(Apply apply) : apply_(std::move(apply)) {}

    bool kept() const { return kept_; }
    bool shown() const { return shown_; }  // what is applied now: off while focused
    void set(bool on, bool focused) {
        kept_ = on;
        if (!focused) show(on);
    }
    void focusIn() { show(false); }
    void focusOut() { show(kept_); }
    void show(bool on) {
        shown_ = on;
        apply_(on);
    }

private:
    Apply apply_;
    bool kept_ = true;
    bool shown_ = true;
};

// On the parent's background a control paints no opaque face of its own.
inline void showParentBackground(QWidget& widget, bool on) {
    widget.setAttribute(Qt::WA_OpaquePaintEvent, !on);
    widget.setAutoFillBackground(!on);
    widget.update();
}

}  // namespace console
