#pragma once
// Hides the play controller once the pointer has stayed outside its strip for
// six ticks of the position timer in a row (about 3 s) and shows it again as
// soon as the pointer comes back into the strip.
#include <QObject>
#include <QPoint>
#include <QWidget>

#include <cstdint>

namespace playctrl {

class TStripAutoHide : public QObject {
public:
    // area: the strip's window, whose enter events it watches; controller: what it hides.
    TStripAutoHide(QWidget& area, QWidget& controller);

    // One tick with the pointer's screen position.
    void tick(QPoint pointer);
    void pointerEntered();
    uint8_t MouseLeavedControler_u8m() const { return leftTicks_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& area_;
    QWidget& controller_;
    uint8_t leftTicks_ = 0;
};

}  // namespace playctrl
