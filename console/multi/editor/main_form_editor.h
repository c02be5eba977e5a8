#pragma once
// The viewer visual editor in the multi-host console's main window: the
// edit-view button opens it on the wall mirror's current viewer, modally,
// when that viewer shows something the editor can work in. Header only: the
// window's library links the editor's, not the other way round.
#include <functional>
#include <optional>
#include <span>

#include "console/multi/editor/viewer_visual_editor_form.h"
#include "console/multi/mirror/window_viewer.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"

namespace console {

// What decides whether the edit-view button opens an editor.
struct REditorGate {
    bool EditorOpen_b8 = false;
    bool HasViewer_b8 = false;
    bool Playing_b8 = false;
    bool Cycling_b8 = false;
    bool HostCaseCycling_b8 = false;  // of the current host, when there is one
    uint8_t PlayKind_Main_u8 = 0;
    uint8_t DevKind_u8 = 0;
};

// Web pages, office documents, docked windows and docked applications.
inline bool mayOpenEditor(const REditorGate& g) {
    const uint8_t k = g.PlayKind_Main_u8;
    return !g.EditorOpen_b8 && g.HasViewer_b8 && g.Playing_b8 && !g.Cycling_b8 && !g.HostCaseCycling_b8 &&
           (k == 2 || k == 3 || k == 4 || k == 254) && g.DevKind_u8 == 0;
}

inline REditedViewer editedViewerOf(const TWindowViewer& v) {
    REditedViewer e;
    e.ID_u64 = v.ID_u64p();
    e.PlayKind_Main_u8 = v.PlayKind_Main_u8();
    e.PlayKind_Sub_u16 = v.PlayKind_Sub_u16();
    e.DevKind_u8 = v.ViwerInfoEx_prp() ? v.ViwerInfoEx_prp()->info.DevKind_u8 : 0;
    e.URL_s16 = v.Host_s16p();
    e.WindowBoundsrect_QDMX_r = v.WindowBoundsrect_QDMX_rm();
    return e;
}

struct MainFormEditor {
    TZRPWManager* hosts = nullptr;
    TQDMX_MessageManager* links = nullptr;
    controlserver::TSDKInterface_FFMPEG_API* media = nullptr;
    // The mirror's current viewer; given once the mirror exists.
    std::function<TWindowViewer*()> currentViewer;
    // The slide list of the main window's presentation tile of a viewer.
    std::function<std::optional<RSlideList>(uint64_t viewerId)> slidesOfViewer;
    // For a console whose one host has a link of its own (the form's send).
    std::function<bool(std::span<const uint8_t> message)> send;
};

inline TViewerVisualEditorForm::Settings editorSettings(const MainFormEditor& made, QWidget* centreOn) {
    TViewerVisualEditorForm::Settings s;
    s.hosts = made.hosts;
    s.links = made.links;
    s.media = made.media;
    s.SlidesOfViewer = made.slidesOfViewer;
    s.centreOn = centreOn;
    s.send = made.send;
    return s;
}

inline REditorGate editorGate(const MainFormEditor& made) {
    REditorGate g;
    g.EditorOpen_b8 = TViewerVisualEditorForm::Current() != nullptr;
    TWindowViewer* v = made.currentViewer ? made.currentViewer() : nullptr;
    if (v) {
        g.HasViewer_b8 = true;
        g.Playing_b8 = v->Playing_b8p();
        g.Cycling_b8 = v->Cycling_b8p();
        g.PlayKind_Main_u8 = v->PlayKind_Main_u8();
        g.DevKind_u8 = v->ViwerInfoEx_prp() ? v->ViwerInfoEx_prp()->info.DevKind_u8 : 0;
    }
    const auto host = made.hosts ? made.hosts->ZRPWInfo_Current_prp() : nullptr;
    g.HostCaseCycling_b8 = host && host->CaseCycling_b8;
    return g;
}

// made lives as long as the window.
inline void hookViewEditor(RMainFormHooks& hooks, const MainFormEditor& made) {
    hooks.OpenViewEditor = [&made](TMainForm& form) {
        if (!mayOpenEditor(editorGate(made))) return;
        TViewerVisualEditorForm editor(editorSettings(made, &form));
        if (editor.StartView(editedViewerOf(*made.currentViewer()))) editor.exec();
    };
}

}  // namespace console
