// The content side of a viewer. The content objects (players, dockers, shared
// desktops, cameras) are made by the contents of the host; until a viewer has
// one, it plays nothing, so there is nothing to stop and no sound to open.
#include "host/viewers/window_viewer.h"

namespace viewers {

bool TWindowViewer::Playing_b8p() const { return false; }

void TWindowViewer::StopPlay(bool) {
    if (!Playing_b8p()) return;
}

bool TWindowViewer::OpenSound() { return false; }

void TWindowViewer::CloseSound(bool) {}

}  // namespace viewers
