#include "host/panel/kit/kit_picture.h"

#include <array>

namespace panel {

QPixmap kitPicture(const QString& name) {
    static constexpr std::array<const char*, 3> kSuffixes = {"", ".png", ".bmp"};
    for (const char* suffix : kSuffixes) {
        QPixmap p(QStringLiteral(":/") + name + QLatin1String(suffix));
        if (!p.isNull()) return p;
    }
    return {};
}

}  // namespace panel
