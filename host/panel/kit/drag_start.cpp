#include "host/panel/kit/drag_start.h"

#include <QDropEvent>
#include <QMimeData>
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

QWidget* dragSourceOf(const QDropEvent& event, const QWidget& target) {
    if (auto* source = qobject_cast<QWidget*>(event.source())) return source;
    const QMimeData* data = event.mimeData();
    if (data == nullptr || !data->hasFormat(kDragControlMimeType)) return nullptr;
    const QString name = QString::fromUtf8(data->data(kDragControlMimeType));
    if (name.isEmpty()) return nullptr;
    return target.window()->findChild<QWidget*>(name);
}

bool displaysDragImage(const QWidget* control) {
    return control && control->property(kDisplayDragImage).toBool();
}

}  // namespace panel
