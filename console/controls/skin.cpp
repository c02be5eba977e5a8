#include "console/controls/skin.h"

#include <QImageReader>

#include <mutex>
#include <set>

#include "host/panel/kit/image.h"
#include "host/panel/kit/kit_resources.h"
#include "platform/log.h"

// Outside any namespace, as Q_INIT_RESOURCE needs; a static library's resource
// initialiser is dropped by the linker unless something refers to it.
static void registerConsoleControlPictures() {
    Q_INIT_RESOURCE(console_controls);
    Q_INIT_RESOURCE(console_controls_track);
}

namespace console {
namespace {
const platform::Log gLog("console.controls");

void reportOnce(const QString& name, const QString& why) {
    static std::mutex mutex;  // guards reported
    static std::set<QString> reported;
    std::lock_guard lock(mutex);
    if (!reported.insert(name).second) return;
    gLog.warn("skin picture \"%s\": %s; the previous face stays", qPrintable(name), qPrintable(why));
}
}  // namespace

void registerSkinPictures() {
    static const bool registered = (registerConsoleControlPictures(), true);
    (void)registered;
}

QImage skinPicture(const QString& name) {
    registerSkinPictures();
    if (name.isEmpty()) return {};
    QImageReader reader(panel::resourcePath(name));
    QImage picture = reader.read();
    if (picture.isNull()) reportOnce(name, reader.errorString());
    return picture;
}

bool loadSkin(panel::TImage& image, const QString& name) {
    const QImage picture = skinPicture(name);
    return !picture.isNull() && image.SetPicture(picture);
}

}  // namespace console
