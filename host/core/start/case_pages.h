#pragma once
// What the panel's cases page does to the host: a case made from the wall as
// it stands, deleted by id or all at once (each told to the control server),
// and the case cycler started, stopped and pointed at a case. The host and
// the tests wire the page through these same links.
#include <cstdint>
#include <functional>
#include <vector>

#include "host/panel/pages/cases_page.h"
#include "host/panel/pages/cycle_team_page.h"

namespace viewers {
class ViewerEngine;
class TVideoPreviewCaseSet;
class TThread_PreviewCaseCycler;
class TViewerCycleTeamManager;
}  // namespace viewers

struct CasePageParts {
    viewers::ViewerEngine* engine = nullptr;
    viewers::TVideoPreviewCaseSet* cases = nullptr;
    viewers::TThread_PreviewCaseCycler* cycler = nullptr;
    std::function<std::vector<uint32_t>()> titleIds;  // the titles a new case keeps
    std::function<uint64_t()> newCaseId;              // TArithmeticFunction::CreateID when empty
    std::function<bool(int32_t textItem, int32_t captionItem, QPoint at)> confirm;
};

panel::TCasesPage::Links casesPageLinks(CasePageParts parts);

struct TeamPageParts {
    viewers::ViewerEngine* engine = nullptr;
    viewers::TViewerCycleTeamManager* teams = nullptr;
    std::function<uint64_t()> createId;  // TArithmeticFunction::CreateID when empty
    std::function<bool(int32_t textItem)> ask;
    std::function<void(int32_t textItem)> tell;
    panel::DepotFolderFn depotFolder;
    std::function<panel::RCycleTeamSources()> sources;
};

panel::TViewerCycleTeamPage::Links teamPageLinks(TeamPageParts parts);
