// What consoles steer inside a viewer's content: the remote editing of web
// pages, documents and docked windows, and the editing of shared desktops
// that ends when nobody at the wall PC touches the pointer.
#include "host/viewers/face/window_viewer_face.h"

#include <QPointer>
#include <QTimer>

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

void TWindowViewerFace::ConnectDesktop_OnActiveViewer(const std::u16string& id, uint32_t /*UserData_u32i*/) {
    if (id.empty()) return;
    if (TWindowViewer* showing = FindScreencasterVeiwer(id)) {
        showing->StopPlay(true);
        return;
    }
    TWindowViewer* v = ActivingViewer_tp();
    if (!v) return;
    if (!v->Playing_b8p()) {
        v->StartPlayScreencaster(id, 0, false);
        return;
    }
    v->StopPlay(true);
    QPointer<TWindowViewer> guarded(v);
    QTimer::singleShot(kConnectDesktopPauseMs, guarded.data(), [guarded, id] {
        if (guarded) guarded->StartPlayScreencaster(id, 0, false);
    });
}

}  // namespace viewers
