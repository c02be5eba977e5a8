#include "host/panel/kit/drag_start.h"

#include <QWidget>

namespace panel {
namespace {
DragStarter* installed = nullptr;
constexpr const char* kDisplayDragImage = "displayDragImage";
}  // namespace

void setDragStarter(DragStarter* starter) { installed = starter; }
DragStarter* dragStarter() { return installed; }

void SetDisplayDragImage(QWidget* control) {
    if (!control) return;
    control->setProperty(kDisplayDragImage, true);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->setProperty(kDisplayDragImage, true);
}

bool displaysDragImage(const QWidget* control) {
    return control && control->property(kDisplayDragImage).toBool();
}

}  // namespace panel
