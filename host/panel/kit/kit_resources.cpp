#include "host/panel/kit/kit_resources.h"

#include <QImageReader>

// Outside any namespace, as Q_INIT_RESOURCE needs. A static library's resource
// initialiser is dropped by the linker unless something refers to it.
static void registerKitPictures() {
    Q_INIT_RESOURCE(kit);
}

namespace panel {
namespace {
void ensureRegistered() {
    static const bool registered = (registerKitPictures(), true);
    (void)registered;
}
}  // namespace

QString resourcePath(const QString& name) {
    ensureRegistered();
    return QStringLiteral(":/") + name;
}

QImage loadResourcePicture(const QString& name) {
    if (name.isEmpty()) return {};
    QImageReader reader(resourcePath(name));
    return reader.read();
}

}  // namespace panel
