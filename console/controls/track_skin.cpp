#include "console/controls/track_skin.h"

#include <QImageReader>

#include <mutex>
#include <set>

#include "host/panel/image.h"
#include "host/panel/kit_resources.h"
#include "platform/log.h"

// Outside any namespace, as Q_INIT_RESOURCE needs; a static library's
// resource initialiser is dropped by the linker unless something refers to it.
static void registerTrackPictures() {
    Q_INIT_RESOURCE(console_controls_track);
}

namespace console {
namespace {
const platform::Log gLog("controls");

void ensureRegistered() {
    static const bool registered = (registerTrackPictures(), true);
    (void)registered;
}

void reportOnce(const QString& name, const QString& why) {
    static std::mutex mutex;              // guards reported
    static std::set<QString> reported;
    std::lock_guard lock(mutex);
    if (!reported.insert(name).second) return;
    gLog.warn("skin picture %s: %s; the old face stays", qPrintable(name), qPrintable(why));
}
}  // namespace

QImage trackSkinPicture(const QString& name) {
    ensureRegistered();
    if (name.isEmpty()) return {};
    QImageReader reader(panel::resourcePath(name));
    QImage picture = reader.read();
    if (picture.isNull()) reportOnce(name, reader.errorString());
    return picture;
}

bool loadTrackSkin(panel::TImage& image, const QString& name) {
    const QImage picture = trackSkinPicture(name);
    return !picture.isNull() && image.SetPicture(picture);
}

}  // namespace console
