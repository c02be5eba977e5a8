// What consoles steer inside a viewer's content: the remote editing of web
// pages, documents and docked windows, and the editing of shared desktops
// that ends when nobody at the wall PC touches the pointer.
#include "host/viewers/face/window_viewer_face.h"

namespace viewers {

bool TWindowViewerFace::StartClientEdit(uint64_t id) {
    TWindowViewer* v = GetWindowViewerByID(id);
    return v && v->Playing_b8p() && v->StartClientEdit();
}

bool TWindowViewerFace::StopClientEdit(uint64_t id) {
    TWindowViewer* v = GetWindowViewerByID(id);
    return v && v->Playing_b8p() && v->StopClientEdit();
}

void TWindowViewerFace::CountSharerIdle(bool pointerStill, uint32_t stopEditAfter) {
    if (!pointerStill) {
        sharerIdleTicks_.clear();
        return;
    }
    std::map<uint64_t, uint32_t> counted;  // viewers freed or no longer editing drop out
    for (TWindowViewer* v : List_WindowViewer_tm) {
        if (!v->SharerEditing_b8p()) continue;
        const uint32_t ticks = sharerIdleTicks_[v->ID_u64p()] + 1;
        if (ticks > stopEditAfter) v->StopSharerEdit();
        else counted[v->ID_u64p()] = ticks;
    }
    sharerIdleTicks_ = std::move(counted);
}

}  // namespace viewers
