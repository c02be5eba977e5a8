#pragma once
// The consoles' skin pictures, taken by name from the program's resources. A
// name that is missing or does not decode gives a null picture, and the
// control keeps the face it had; each such name is logged once, since hover
// faces and repaints ask for the same names again and again.
#include <QImage>
#include <QString>

namespace panel {
class TImage;
}

namespace console {

// Registers the controls' own pictures; the loaders below call it, a control
// that hands a name to the kit's image loader calls it first.
void registerSkinPictures();
QImage skinPicture(const QString& name);
// False, with the old face kept, when the picture is missing or broken.
bool loadSkin(panel::TImage& image, const QString& name);

}  // namespace console
