#pragma once
// Pictures of the small controls, looked up among the program's resources by
// the names the forms use. A missing picture is an empty pixmap; the control
// then draws a plain face of its own instead of nothing.
#include <QPixmap>
#include <QString>

namespace panel {

QPixmap kitPicture(const QString& name);

}  // namespace panel
