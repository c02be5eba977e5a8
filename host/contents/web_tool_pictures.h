#pragma once
// The toolbar's button pictures, drawn rather than shipped: one glyph per
// name in the three states a button shows (1 normal, 2 under the pointer,
// 3 pressed).
#include <QImage>
#include <QString>

namespace contents {

// name: "Tool_Edit_KWX", "Tool_LeftArrow_KWX" ...; a null image for an unknown name.
QImage webToolPicture(const QString& name, int state, int size = 44);

}  // namespace contents
