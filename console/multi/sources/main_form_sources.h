#pragma once
// The current host's source lists in the multi-host console's main window:
// the input, web site, window and application lists as the window's source
// views, their edit strips on the window's editor panels, bound to the
// current host and let go with it. Header only: the window's library links
// the sources' library, not the other way round.
#include <memory>

#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/sources/source_panels.h"
#include "console/multi/window/main_form.h"

namespace console {

// Goes after the window: the window's controls call into it.
inline std::unique_ptr<TSourcePanels> makeMainFormSources(TMainForm& form, TSourcePanels::Links links,
                                                          const TLanguageManager* language) {
    auto made = std::make_unique<TSourcePanels>(
        std::move(links),
        TSourcePanels::Strips{form.WEB_Editor_tc, form.AppDock_Editor_tc, form.Desktops_Functions_Panel_tc},
        language);
    form.SetSourceView(ESourcePage::Input, made->Inputs());
    form.SetSourceView(ESourcePage::Web, made->Websites());
    form.SetSourceView(ESourcePage::DockSoft, made->Windows());
    form.SetSourceView(ESourcePage::DockApp, made->Apps());
    return made;
}

// The window's hooks for the lists made later by makeMainFormSources and the
// dispatch made with their targets.
inline void hookSources(RMainFormHooks& hooks, const std::unique_ptr<TSourcePanels>& made,
                        const std::unique_ptr<THostMessageDispatch>& dispatch) {
    hooks.ReleaseHostViews.push_back([&made, &dispatch](TMainForm&) {
        if (made) made->Bind(0, dispatch.get());
    });
    auto captions = std::move(hooks.LanguageCaptions);
    hooks.LanguageCaptions = [&made, captions](TMainForm& window) {
        if (captions) captions(window);
        if (made) made->ShowObjectCaption();
    };
}

}  // namespace console
