#pragma once
// The enlarged pointer's window: borderless, above everything, taking no
// input (a click under it reaches the window below), its shape cut to the
// picture it shows.
#include <QImage>
#include <QWidget>

#include "players/small/pointerhalo/halo_shapes.h"

namespace pointerhalo {

class TCursorForm : public QWidget {
public:
    TCursorForm();
    void showPicture(EHaloShape shape, uint32_t cursorSize);
    void placeAt(HaloPoint at);
    void keepOnTop();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void cutToPicture();

    QImage picture_;
    std::optional<std::pair<EHaloShape, uint32_t>> shown_;
};

}  // namespace pointerhalo
