#pragma once
// The program's drag object. Kit controls that start a drag (list rows, tiles,
// buttons) hand themselves to whatever the program installed here, which takes
// a picture of the dragged area and carries the control as the drag's source.
// The kit cannot link the host, so the host (and later each console) installs
// its own. Main thread only.
#include <QRect>

class QDropEvent;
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

// What a drag carries besides its source widget: the source's object name, so
// that a drop target can tell the program's lists apart.
inline constexpr const char* kDragControlMimeType = "application/x-kwx-drag-control";

// The control a drop comes from: the drag's source, or, for a drag that
// names its source only, the control of that name in the target's window.
QWidget* dragSourceOf(const QDropEvent& event, const QWidget& target);

// nullptr: drags carry no picture. The program keeps ownership.
void setDragStarter(DragStarter* starter);
DragStarter* dragStarter();

// Marks a control and, recursively, its children so that drag pictures stay
// visible over them. Qt draws a drag's picture above every window, so the mark
// is kept as a property for the code that asks; nullptr does nothing.
void SetDisplayDragImage(QWidget* control);
bool displaysDragImage(const QWidget* control);

}  // namespace panel
