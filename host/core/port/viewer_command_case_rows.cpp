// The rows of the viewer-command table for cases, their cycling, the cycle
// teams and the split templates. The case rows press the buttons of the
// panel's cases page, with no question asked, so that a console's case is
// made as the operator's is; the team rows change the team manager and keep
// the panel's team list in step. The panel stays as visible as it was.
#include "host/core/port/viewer_command_dispatch.h"

#include "host/viewers/cases/preview_case_cycler.h"
#include "host/viewers/splits/split_templates.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "host/viewers/cases/viewer_cycle_team_manager.h"
#include "host/viewers/cases/week_plan.h"
#include "host/viewers/viewer/window_viewer.h"
#include "host/panel/kit/edit.h"
#include "host/panel/lists/preview_case_list_view.h"
#include "host/panel/pages/cases_page.h"
#include "host/panel/pages/cycle_team_page.h"
#include "platform/log.h"

using namespace viewers;

namespace {

const platform::Log gLog("cases");
constexpr uint64_t kAll = ~0ULL;
constexpr uint8_t kShowByIndex = 100;
constexpr int32_t kNoQuestion = -1;

bool fromConsoleOrServer(uint16_t sender) {
    return sender == kComponentControlServer || sender == kComponentTouchConsole || sender == kComponentMultiConsole;
}

// A button pressed for a console must not leave a hidden panel on the wall.
class KeptVisibility {
public:
    KeptVisibility(const std::function<bool()>& visible, const std::function<void()>& hide)
        : hide_(hide), wasVisible_(!visible || visible()), visible_(visible) {}
    ~KeptVisibility() {
        if (!wasVisible_ && visible_ && visible_() && hide_) hide_();
    }
    KeptVisibility(const KeptVisibility&) = delete;
    KeptVisibility& operator=(const KeptVisibility&) = delete;

private:
    const std::function<void()>& hide_;
    bool wasVisible_;
    const std::function<bool()>& visible_;
};

}  // namespace

bool ViewerCommandDispatch::caseCycle(const Command& c) {
    panel::TCasesPage* page = links_.casesPage;
    if (!page) {
        unwired("cases page", "starting or stopping the case cycle");
        return true;
    }
    KeptVisibility kept(links_.panelVisible, links_.hidePanel);
    const std::optional<uint8_t> running = page->CycleKind();
    auto press = [page](uint8_t kind) {
        if (kind == panel::TCasesPage::kCyclePlain) page->CycleCase_Button_tcClick();
        else page->PlanCase_Button_tcClick();
    };
    if (c.kind() == 0) {
        if (running) press(*running);  // the running kind's button stops it
        return true;
    }
    const uint8_t kind = c.head.Value_n16 != 0 ? panel::TCasesPage::kCyclePlan : panel::TCasesPage::kCyclePlain;
    if (running && *running == kind) return true;
    press(kind);
    return true;
}

bool ViewerCommandDispatch::createCase(const Command& c) {
    auto r = c.body();
    const auto name = readCountedString(r);
    if (!name) return false;
    panel::TCasesPage* page = links_.casesPage;
    if (!page) {
        unwired("cases page", "saving the wall as a case");
        return true;
    }
    KeptVisibility kept(links_.panelVisible, links_.hidePanel);
    page->NewCase_Edit()->setText(QString::fromStdU16String(*name));
    page->CreateCase_Button_tcClick();
    page->NewCase_Edit()->clear();
    return true;
}

bool ViewerCommandDispatch::deleteCase(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    panel::TCasesPage* page = links_.casesPage;
    if (!page) {
        unwired("cases page", "deleting cases");
        return true;
    }
    KeptVisibility kept(links_.panelVisible, links_.hidePanel);
    if (id == kAll) page->DeleteAllCase_Button_tcClick(kNoQuestion);
    else if (page->SelectCase(id)) page->DeleteCase_Button_tcClick(kNoQuestion);
    return true;
}

// Checked flag, play time, plan day and plan time of one case.
bool ViewerCommandDispatch::casePlan(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    if (!links_.cases) {
        unwired("case set", "changing a case's plan");
        return true;
    }
    const int16_t v16 = c.head.Value_n16;
    const int32_t v32 = c.head.Value_n32;
    // The list checks the plan like an edit on its tile, and sends the list.
    if (panel::TPreviewCaseListView* list = links_.caseList) {
        switch (c.kind()) {
        case 0: list->CaseItemChecked(v16 >= 1, id); break;
        case 1: list->CaseItemPlayTimeSet(v16, id); break;
        case 2: list->CaseWeekItemChecked(v32 & 0xFF, v16 >= 1, id); break;
        case 3: list->CaseWeekItemTimeSet(v16 & 0xFF, static_cast<uint32_t>(v32), id); break;
        default: break;
        }
        return true;
    }
    const PRPreviewCaseInfo stored = links_.cases->GetCaseInfo(id);
    if (!stored) return true;
    // A copy: the cycler may be reading the stored case's plan right now.
    RPreviewCaseInfo changed = *stored;
    RPreviewCaseInfo_Head& h = changed.Head_r;
    switch (c.kind()) {
    case 0: h.Checked_b8 = v16 >= 1; break;
    case 1: h.CycleTime_u16 = static_cast<uint16_t>(v16); break;
    case 2: {
        const size_t day = static_cast<size_t>(v32 & 0xFF);
        if (day >= kPlanDays) return true;
        // Unchecking is always taken; checking must keep 10 s between the day's starts.
        if (v16 >= 1 && weekPlanConflicts(links_.cases->CaseInfoList(), id, day)) {
            gLog.warn("case %llu: weekday %zu start within %u s of another, not planned",
                      static_cast<unsigned long long>(id), day, kPlanGapSeconds);
            return true;
        }
        h.PlanEnabled_ab8[day] = v16 >= 1;
        break;
    }
    case 3: {
        const size_t day = static_cast<size_t>(v16 & 0xFF);
        if (day >= kPlanDays) return true;
        // As a reload would read it: past the end of the day means midnight.
        const auto t = static_cast<uint32_t>(v32);
        h.Plans_au32[day] = t > kSecondsPerDay ? 0 : t;
        break;
    }
    default: return true;
    }
    links_.cases->ReplaceCaseInfo(std::move(changed));
    return true;
}

bool ViewerCommandDispatch::showCase(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    panel::TCasesPage* page = links_.casesPage;
    if (!page) {
        unwired("cases page", "showing a case");
        return true;
    }
    const bool byIndex = c.head.Sender_e16 == kComponentControlServer && c.kind() == kShowByIndex;
    if (byIndex ? page->SelectCaseAt(c.head.Value_n16) : page->SelectCase(id))
        page->PreviewCasesView_OnItemDblClick(page->Cases().ItemIndex_n32p());
    if (links_.hidePanel) links_.hidePanel();
    return true;
}

bool ViewerCommandDispatch::teamOnViewer(const Command& c) {
    auto r = c.body();
    const uint64_t viewerId = r.u64();
    const uint64_t teamId = r.u64();
    if (r.failed()) return false;
    KeptVisibility kept(links_.panelVisible, links_.hidePanel);
    TWindowViewerFace& face = engine_.face();
    if (viewerId == 0 || viewerId == kAll) {
        if (panel::TViewerCycleTeamPage* page = links_.teamPage) page->StopViewerCycleTeam(teamId);
        else unwired("cycle-team page", "stopping a cycle team");
    } else if (TWindowViewer* v = face.GetWindowViewerByID(viewerId)) {
        v->StartCycle(teamId);
    }
    face.Do_AllViewerInfo_ToBXOG();
    return true;
}

// From the control server and the consoles the team itself, from the local
// peers only its id (they wrote its file).
bool ViewerCommandDispatch::storeTeam(const Command& c) {
    KeptVisibility kept(links_.panelVisible, links_.hidePanel);
    TViewerCycleTeamManager* teams = links_.teams;
    if (fromConsoleOrServer(c.head.Sender_e16)) {
        auto team = Decode_TeamData(c.data.subspan(c.bodyAt));
        if (!team) return false;
        if (!teams) {
            unwired("cycle-team manager", "storing cycle teams");
            return true;
        }
        // Add_Team replaces the team of the same id once it is stored, so a
        // change that cannot be saved leaves the old team in place.
        const uint64_t id = team->TeamID_u64;
        teams->Add_Team(std::move(*team));
        teamListChanged(id);
        return true;
    }
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    if (!teams) {
        unwired("cycle-team manager", "storing cycle teams");
        return true;
    }
    teams->Refresh_Team(id);
    teamListChanged(id);
    return true;
}

// The row anew, and a selected team's items reloaded.
void ViewerCommandDispatch::teamListChanged(uint64_t teamId) {
    if (panel::TViewerCycleTeamPage* page = links_.teamPage) page->Add_ViewerCycleTeam(teamId);
}

bool ViewerCommandDispatch::addTeam(const Command& c) { return storeTeam(c); }
bool ViewerCommandDispatch::modifyTeam(const Command& c) { return storeTeam(c); }

bool ViewerCommandDispatch::deleteTeam(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    if (!links_.teams) {
        unwired("cycle-team manager", "deleting cycle teams");
        return true;
    }
    KeptVisibility kept(links_.panelVisible, links_.hidePanel);
    if (id == 0 || id == kAll) links_.teams->Delete_AllTeam();
    else links_.teams->Delete_Team(id, true);
    teamListChanged(id);
    return true;
}

bool ViewerCommandDispatch::splitTemplate(const Command& c) {
    if (links_.pressSplitTemplate) {
        links_.pressSplitTemplate(c.head.Value_n16);
        return true;
    }
    if (links_.splitTemplateFile.empty()) {
        unwired("split-template file", "applying a split template");
        return true;
    }
    const auto templates = LoadTemplates(links_.splitTemplateFile);
    const int16_t index = c.head.Value_n16;
    if (index < 0 || static_cast<size_t>(index) >= templates.size()) return true;
    engine_.face().ShowSplitsTemplate(templates[static_cast<size_t>(index)]);
    return true;
}
