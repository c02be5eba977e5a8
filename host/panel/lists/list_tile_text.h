#pragma once
// What the web-site and program tiles show their texts with.
#include <QFont>
#include <QString>

#include <string>

#include "host/panel/kit/label.h"
#include "host/panel/tiles/view_tile.h"

namespace panel {

// A read-only memo: the tile's clicks pass through it.
inline TLabel* tileMemo(QWidget* parent) {
    auto* l = passiveChild(new TLabel(parent));
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(24);
    l->setFont(f);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(true);
    return l;
}

inline QString toQString(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace panel
