#pragma once
// The cases and cycle teams in the multi-host console's main window: the case
// strip and the team rows are the window's bottom views, their buttons sit
// on the window's case and cycle function panels, the strip's tiles and the
// team items drop onto the mirror (the area registers both with the face).
// Header only: the window's library links
// the cases', not the other way round.
#include <memory>

#include "common/base/arithmetic_function.h"
#include "console/multi/cameras/camera_channel_list.h"
#include "console/multi/cases/cases_area.h"
#include "console/multi/cases/host_case_pictures.h"
#include "console/multi/depot/material_depot.h"
#include "console/multi/host_paths.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/sources/source_panels.h"
#include "console/multi/window/main_form.h"
#include "host/panel/pages/viewer_cycle_list_view.h"

namespace console {

// Goes before the window and the mirror's face.
struct MainFormCases {
    std::unique_ptr<TCasesArea> area;
};

// depot: null for a console without the depot (the editor's depot tab stays
// empty). lists: the web sites, desktop sharers and camera channels of the
// source pages, where they exist.
struct RCaseListSources {
    std::function<std::vector<panel::RWebsiteSite>()> websites;
    std::function<std::vector<RDesktopSharer>()> sharers;
    std::function<std::vector<RCameraChannel>()> cameras;
};

// The camera page's channels as the team lists bind them.
inline std::vector<RCameraChannel> cameraChannelsOf(const TVideoDeviceListView& list) {
    std::vector<RCameraChannel> out;
    for (const auto& c : list.Channels())
        out.push_back({c.DeviceID_u64, c.DeviceKind_e16, c.Channel_u16, c.CameraKind_u8, c.Host_s16, c.ChannelName_s16});
    return out;
}

// The web sites and desktop sharers the source pages show, as the team
// editor's tabs list them.
inline std::vector<panel::RWebsiteSite> websitesOf(const TSourcePanels& sources) {
    std::vector<panel::RWebsiteSite> out;
    if (const TConsoleWebsiteList* list = sources.Websites())
        for (int32_t i = 0; i < list->ItemCount_n32p(); ++i) out.push_back(list->Get_ViewItem(i)->Site());
    return out;
}

inline std::vector<RDesktopSharer> sharersOf(const TSourcePanels& sources) {
    // The sharer's address sits after its id, kinds and spare bytes, in network order.
    constexpr size_t kAddressOffset = 12;
    std::vector<RDesktopSharer> out;
    if (const TConsoleInputList* list = sources.Inputs())
        for (int32_t i = 0; i < list->ItemCount_n32p(); ++i) {
            const auto& source = list->Get_ViewItem(i)->Source_r;
            if (!source) continue;
            const auto& h = source->Head_au8;
            std::u16string address;
            for (size_t b = 0; b < 4; ++b) {
                if (b) address += u'.';
                for (char c : std::to_string(h[kAddressOffset + b])) address += char16_t(c);
            }
            out.push_back({source->ID_s16, source->Name_s16, address});
        }
    return out;
}

inline RTeamFormSources teamFormSources(TMirrorLink& link, const TMaterialDepotManager* depot,
                                        const RCaseListSources& lists) {
    RTeamFormSources f;
    f.loggedIn = [&link] { return link.LoggedInCurrentHost() != nullptr; };
    f.loginId = [&link] {
        const auto host = link.LoggedInCurrentHost();
        return host ? host->LoginID_u64.load() : 0;
    };
    if (depot) {
        f.depotFiles = [&link, depot](uint8_t type) {
            std::vector<std::u16string> names;
            const auto host = link.CurrentHost();
            if (!host) return names;
            if (const auto list = depot->GetMaterialFileList(host->Head_r.ID_u64, type))
                for (const auto& file : *list) names.push_back(bareFileName(file));
            return names;
        };
        f.depotFolder = [&link, depot](uint8_t type) {
            const auto host = link.CurrentHost();
            return host ? depot->GetZRPWMaterialDepotPath(host->Head_r.ID_u64, type) : std::u16string();
        };
    }
    f.websites = lists.websites;
    f.sharers = lists.sharers;
    f.cameras = lists.cameras;
    f.newId = [] { return TArithmeticFunction::CreateID(); };
    f.send = [&link](const std::vector<uint8_t>& command) { return link.SendToCurrent(command); };
    return f;
}

// The dispatch's rows of the strip and the team rows, for a dispatch made
// before the area: each forwards to the area once it exists.
inline void fillCaseTargets(THostMessageDispatch::Targets& targets, MainFormCases& cases) {
    const auto area = [&cases]() { return cases.area.get(); };
    targets.cases = [area](int32_t count, std::span<const uint8_t> data) {
        if (TCasesArea* a = area()) a->Targets().cases(count, data);
    };
    targets.caseButtons = [area](const PZRPWInfo& host) {
        if (TCasesArea* a = area()) a->RefreshCaseButtons(host);
    };
    targets.clearCases = [area] {
        if (TCasesArea* a = area()) a->Targets().clearCases();
    };
    targets.deleteCase = [area](uint64_t id) {
        if (TCasesArea* a = area()) a->Targets().deleteCase(id);
    };
    targets.cycleTeams = [area](int32_t count, std::span<const uint8_t> data) {
        if (TCasesArea* a = area()) a->Targets().cycleTeams(count, data);
    };
    targets.caseCreated = [area](uint64_t hostId, std::span<const uint8_t> body) {
        if (TCasesArea* a = area()) a->Targets().caseCreated(hostId, body);
    };
}

// Making a host current (0: none): the strip and the team rows show it, and
// the dispatch takes the case lists of that host only.
inline void bindCaseLists(MainFormCases& cases, THostMessageDispatch* dispatch, const TZRPWManager& hosts,
                          uint64_t hostId) {
    if (dispatch) dispatch->SetListHost(ESourceList::Cases, hostId);
    if (cases.area) cases.area->ShowHost(hostId ? hosts.GetZRPW(hostId) : nullptr);
}

inline MainFormCases makeMainFormCases(TMainForm& form, TMirrorLink& link, TWindowViewerFace& face,
                                       TVideoPreviewCaseSet& pictures, const TMaterialDepotManager* depot,
                                       const TLanguageManager* language, RCaseListSources lists = {},
                                       std::function<void(uint8_t mode)> cycleCase = {}) {
    TCasesArea::Settings s;
    s.casesFunctions = form.Cases_Functions_Panel_tc;
    s.cycleFunctions = form.ViewCycle_Functions_Panel_tc;
    s.mainForm = &form;
    s.link = &link;
    s.face = &face;
    s.pictures = &pictures;
    s.language = language;
    s.teamSources.sharers = lists.sharers;
    s.teamSources.cameras = lists.cameras;
    s.formSources = teamFormSources(link, depot, lists);
    s.cycleCase = std::move(cycleCase);
    MainFormCases made;
    made.area = std::make_unique<TCasesArea>(std::move(s));
    TCasesArea* area = made.area.get();
    form.SetBottomView(EBottomView::Cases, &area->Cases());
    form.SetBottomView(EBottomView::CycleItems, &area->Teams());
    return made;
}

}  // namespace console
