#pragma once
// The host list in the multi-host console's main window: the strip fills the
// window's host-list place, gets a tile per saved host when the window is
// shown, and its tiles' power buttons reach the host links. Header only: the
// window's library links the host list's, not the other way round.
#include <memory>

#include "common/config/language_manager.h"
#include "console/multi/config_set.h"
#include "console/multi/hostlist/host_list_editor.h"
#include "console/multi/hostlist/host_messages.h"
#include "console/multi/hostlist/host_list_panel.h"
#include "console/multi/hostlist/zrpw_list_view.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_view_item.h"
#include "host/panel/kit/panel.h"

namespace console {

// All go before the window.
struct MainFormHostList {
    TZRPWListView* list = nullptr;  // the window's child
    std::unique_ptr<THostListPanel> panel;
    std::unique_ptr<THostListEditor> editor;  // its controls on the window's host editor
};

// links: null for a window without host links (the buttons then send nothing).
// actions: what the program's other parts do when hosts change (the list,
// host and power fields are filled here).
inline MainFormHostList makeMainFormHostList(TMainForm& form, TZRPWManager& hosts, TQDMX_MessageManager* links,
                                             const TConfigSet* config, const TLanguageManager* language,
                                             THostListPanel::Settings actions = {}) {
    MainFormHostList made;
    made.list = new TZRPWListView(form.ZRPWListView_tc, language);
    made.list->setGeometry(form.ZRPWListView_tc->rect());
    made.list->show();
    THostListPanel::Settings settings = std::move(actions);
    settings.list = made.list;
    settings.hosts = &hosts;
    if (config) settings.userName = config->UserName_s16p();
    if (links) {
        settings.power = powerOf(*links);
        settings.Logout = [links](const PZRPWInfo& record) { links->Logout(record); };
    }
    made.panel = std::make_unique<THostListPanel>(std::move(settings));
    THostListPanel* panel = made.panel.get();
    made.list->OnButtonClick = [panel](panel::TButton& button, TZRPWViewItem& item) {
        panel->ItemButtonClick(item.ButtonTag(button), item);
    };
    made.list->OnDblClick = [panel](TZRPWViewItem* item) {
        if (item) panel->MakeCurrent(*item);
    };
    made.editor = std::make_unique<THostListEditor>(form.ZRPW_Functions_Panel_tc, *panel, *made.list, language);
    return made;
}

// The window's hooks for the list made later by makeMainFormHostList.
inline void hookHostList(RMainFormHooks& hooks, const MainFormHostList& made, TZRPWManager& hosts,
                         const TLanguageManager* language) {
    hooks.LoginStatus = [&made, &hosts, language](TMainForm& form, const PZRPWInfo& record, int32_t status) {
        if (!made.list) return;
        RLoginStatusActions actions;
        actions.ShowCurrentHost = [&form] { form.ShowCurrentHostViews(); };
        actions.ReleaseHostViews = [&form] { form.ReleaseHostViews(); };
        const TextOf text = [language](int32_t number) {
            return language ? QString::fromStdU16String(language->GetItemName(number)) : QString();
        };
        OnLoginStatus(*made.list, record, status, hosts.ZRPWInfo_Current_prp(), text, actions);
    };
    auto captions = std::move(hooks.LanguageCaptions);
    hooks.LanguageCaptions = [&made, captions, language](TMainForm& window) {
        if (captions) captions(window);
        if (made.list) made.list->ShowObjectCaption(language);
        if (made.editor) made.editor->ShowObjectCaption();
    };
    hooks.FillHostList = [&made](TMainForm& form) {
        if (!made.list || !made.panel) return;
        made.list->setGeometry(form.ZRPWListView_tc->rect());
        made.list->Clear_ViewItem();
        made.panel->FillFromHosts();
    };
}

// A host tile dropped on the wall mirror does what its double click does.
inline void hookHostListDrops(TWindowViewerFace& face, const MainFormHostList& made) {
    // A tile lies on the strip, on the view's viewport: the viewport stands for the list.
    face.RegisterDragSource(made.list->viewport(), EDragSourceKind::HostItem);
    face.Surroundings().hostItemDoubleClick = [&made](QWidget* item) {
        auto* tile = dynamic_cast<TZRPWViewItem*>(item);
        if (tile && made.panel) made.panel->MakeCurrent(*tile);
    };
}

}  // namespace console
