#pragma once
// The pictures a program carries inside itself (button faces, icons, title
// pictures), found by the names the forms ask for: ":/" + name. The kit's own
// pictures are registered on first use, so a program linking the kit
// statically has them without doing anything.
#include <QImage>
#include <QString>

namespace panel {

QString resourcePath(const QString& name);
// Null when there is no such resource or it does not decode.
QImage loadResourcePicture(const QString& name);

}  // namespace panel
