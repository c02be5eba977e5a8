#pragma once
// The faces of the track bars, the volume control and the zoom bar, loaded by
// the names the skin gives them. A missing or broken picture leaves the face
// as it was and is reported once per name, since hover faces reload often.
#include <QImage>
#include <QString>

namespace panel {
class TImage;
}

namespace console {

// False, with the old face kept, when the picture is missing or broken.
bool loadTrackSkin(panel::TImage& image, const QString& name);
// The picture alone; null when missing or broken (reported once per name).
QImage trackSkinPicture(const QString& name);

}  // namespace console
