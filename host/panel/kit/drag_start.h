#pragma once
// The program's drag object. Kit controls that start a drag (list rows, tiles,
// buttons) hand themselves to whatever the program installed here, which takes
// a picture of the dragged area and carries the control as the drag's source.
// The kit cannot link the host, so the host (and later each console) installs
// its own. Main thread only.
#include <QRect>

class QWidget;

namespace panel {

class DragStarter {
public:
    virtual ~DragStarter() = default;
    // The whole control; the hot spot is the picture's middle with middle set,
    // else the cursor in the control's client coordinates.
    virtual void StartDrag(QWidget* source, bool middle) = 0;
    // Only the given client rectangle of the control.
    virtual void StartDrag(QWidget* source, const QRect& sourceRect) = 0;
    // The drag ended (dropped or not): the picture goes.
    virtual void Finished() = 0;
};

// nullptr: drags carry no picture. The program keeps ownership.
void setDragStarter(DragStarter* starter);
DragStarter* dragStarter();

// Marks a control and, recursively, its children so that drag pictures stay
// visible over them. Qt draws a drag's picture above every window, so the mark
// is kept as a property for the code that asks; nullptr does nothing.
void SetDisplayDragImage(QWidget* control);
bool displaysDragImage(const QWidget* control);

}  // namespace panel
