#include "console/controls/skin.h"

#include <QImageReader>
#include <QSet>

#include "host/panel/kit_resources.h"
#include "platform/log.h"

// Outside any namespace, as Q_INIT_RESOURCE needs; a static library's resource
// initialiser is dropped by the linker unless something refers to it.
static void registerConsoleControlPictures() {
    Q_INIT_RESOURCE(console_controls);
}

namespace console {
namespace {
const platform::Log gLog("console.controls");
}

void registerSkinPictures() {
    static const bool registered = (registerConsoleControlPictures(), true);
    (void)registered;
}

QImage skinPicture(const QString& name) {
    registerSkinPictures();
    if (name.isEmpty()) return {};
    QImageReader reader(panel::resourcePath(name));
    QImage picture = reader.read();
    if (picture.isNull()) {
        // Forms ask for the same names at every repaint: say it once per name.
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            gLog.warn("skin picture \"%s\": %s; the previous face stays", qPrintable(name),
                      qPrintable(reader.errorString()));
        }
    }
    return picture;
}

}  // namespace console
