#pragma once
// Hides the play controller once the pointer has stayed outside its strip for
// six ticks of the position timer in a row (about 3 s) and shows it again as
// soon as the pointer comes back into the strip: by the strip's enter event,
// or, where the strip's window went with the controller, at the first tick
// that finds the pointer inside after one that found it outside.
#include <QObject>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace playctrl {

class TStripAutoHide : public QObject {
public:
    // area: the strip's window, whose enter events it watches; controller: what it hides.
    // show: shows (true) or hides the controller; unset, only the controller widget.
    TStripAutoHide(QWidget& area, QWidget& controller, std::function<void(bool)> show = {});

    // One tick with the pointer's screen position.
    void tick(QPoint pointer);
    void pointerEntered();
    uint8_t MouseLeavedControler_u8m() const { return leftTicks_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setShown(bool shown);

    QWidget& area_;
    QWidget& controller_;
    std::function<void(bool)> show_;
    uint8_t leftTicks_ = 0;
    bool wasInside_ = false;
};

}  // namespace playctrl
