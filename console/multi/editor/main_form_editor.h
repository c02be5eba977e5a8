#pragma once
// The viewer visual editor in the multi-host console's main window: the
// edit-view button opens it on the wall mirror's current viewer, modally,
// when that viewer shows something the editor can work in. Header only: the
// window's library links the editor's, not the other way round.
#include <functional>
#include <optional>
#include <span>

#include "console/multi/controllers/main_form_controllers.h"
#include "console/multi/editor/viewer_visual_editor_form.h"
#include "console/multi/mirror/window_viewer.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/sources/host_message_dispatch.h"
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
    EEditorFocusEnd focusEnd = EEditorFocusEnd::PictureLeave;
};

inline TViewerVisualEditorForm::Settings editorSettings(const MainFormEditor& made, QWidget* centreOn) {
    TViewerVisualEditorForm::Settings s;
    s.hosts = made.hosts;
    s.links = made.links;
    s.media = made.media;
    s.SlidesOfViewer = made.slidesOfViewer;
    s.centreOn = centreOn;
    s.send = made.send;
    s.focusEnd = made.focusEnd;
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

// An editor opened on a presentation starts with what the viewer's slide
// tile shows. controllers lives as long as the answer is asked for.
inline std::function<std::optional<RSlideList>(uint64_t)> slidesOfControllers(const MainFormControllers& controllers) {
    return [&controllers](uint64_t viewerId) -> std::optional<RSlideList> {
        const auto tile = controllers.slides ? slideTileOfViewer(*controllers.slides, viewerId) : std::nullopt;
        if (!tile) return std::nullopt;
        RSlideList slides;
        for (const QString& title : tile->Titles) slides.Titles.push_back(title.toStdU16String());
        slides.Current_n32 = tile->CurrentSlide;
        return slides;
    };
}

// An open editor follows the viewer it edits: a push of its office player
// replaces the slides, a slide shown there selects it. After the controllers'
// rows, whose tiles still get every push.
inline void fillEditorTargets(THostMessageDispatch::Targets& targets) {
    targets.players = [toTiles = std::move(targets.players)](const std::vector<RPlayerEntry>& entries) {
        if (toTiles) toTiles(entries);
        for (const RPlayerEntry& e : entries)
            if (e.Component_u16 == kComponentOfficePlayer)
                if (TViewerVisualEditorForm* editor = TViewerVisualEditorForm::OfViewer(e.ViewerID_u64))
                    editor->DecodeSlides(e.Text_s16, e.Index_u16);
    };
    targets.officeSlideShown = [shown = std::move(targets.officeSlideShown)](uint64_t hwnd, uint64_t viewerId,
                                                                             int16_t slide) {
        if (shown) shown(hwnd, viewerId, slide);
        if (TViewerVisualEditorForm* editor = TViewerVisualEditorForm::OfViewer(viewerId))
            editor->SetCurrentSlide(slide);
    };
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
