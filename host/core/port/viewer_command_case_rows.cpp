// The rows of the viewer-command table for cases, their cycling, the cycle
// teams and the split templates. What the operator panel's buttons stand for
// is done here directly on the case set, the cycler, the team manager and the
// template file, with no confirmation asked of anyone.
#include "host/core/port/viewer_command_dispatch.h"

#include "common/base/arithmetic_function.h"
#include "host/viewers/cases/case_push.h"
#include "host/viewers/cases/preview_case_cycler.h"
#include "host/viewers/splits/split_templates.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "host/viewers/cases/viewer_cycle_team_manager.h"
#include "host/viewers/cases/week_plan.h"
#include "host/viewers/viewer/window_viewer.h"
#include "host/contents/scroll_titler.h"
#include "host/panel/lists/preview_case_list_view.h"
#include "platform/log.h"

using namespace viewers;

namespace {

const platform::Log gLog("cases");
constexpr uint64_t kAll = ~0ULL;
constexpr uint8_t kShowByIndex = 100;
// What a case made from a console starts with; the operator changes both with 514.
constexpr uint16_t kNewCaseCycleSeconds = 10;

int32_t indexOfCase(const TVideoPreviewCaseSet& cases, uint64_t id) {
    const auto list = cases.CaseInfoList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->Head_r.ID_u64 == id) return static_cast<int32_t>(i);
    return -1;
}

bool fromConsoleOrServer(uint16_t sender) {
    return sender == kComponentControlServer || sender == kComponentTouchConsole || sender == kComponentMultiConsole;
}

}  // namespace

bool ViewerCommandDispatch::caseCycle(const Command& c) {
    TThread_PreviewCaseCycler* cycler = links_.caseCycler;
    if (!cycler) {
        unwired("case cycler", "starting or stopping the case cycle");
        return true;
    }
    if (c.kind() == 0) {
        if (cycler->Cycling_b8p()) cycler->StopCycle_PreviewCase();
        return true;
    }
    const uint8_t kind = c.head.Value_n16 != 0 ? kWeeklyPlan : kPlainCycle;
    if (cycler->Cycling_b8p() && cycler->CycleKind_u8p() == kind) return true;
    if (cycler->Cycling_b8p()) cycler->StopCycle_PreviewCase();
    cycler->StartCycle_PreviewCase(kind);
    return true;
}

bool ViewerCommandDispatch::createCase(const Command& c) {
    auto r = c.body();
    const auto name = readCountedString(r);
    if (!name) return false;
    if (!links_.cases) {
        unwired("case set", "saving the wall as a case");
        return true;
    }
    RPreviewCaseInfo info;
    info.Head_r.ID_u64 = links_.newCaseId ? links_.newCaseId() : TArithmeticFunction::CreateID();
    info.Head_r.Checked_b8 = true;
    info.Head_r.CycleTime_u16 = kNewCaseCycleSeconds;
    info.CaseName_pc16 = *name;
    info.BackgroundImageFile_pc16 = engine_.background().ImageFile_s16p().u16string();
    info.ViewerList_t = engine_.face().caseViewers();
    if (links_.titler) info.TitleIDs_pu8 = links_.titler->TitleIdsInUse();
    const QImage thumbnail = caseThumbnail(engine_.background());
    saveCaseThumbnail(thumbnail, links_.cases->ThumbnailFile(info.Head_r.ID_u64));
    const auto announced = addCaseMessage(info, thumbnail);
    links_.cases->AddCaseInfo(std::move(info));
    if (auto& send = engine_.face().context().links.sendToBXOG; send && !announced.empty()) send(announced);
    return true;
}

bool ViewerCommandDispatch::deleteCase(const Command& c) {
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    TVideoPreviewCaseSet* cases = links_.cases;
    if (!cases) {
        unwired("case set", "deleting cases");
        return true;
    }
    if (id == kAll) {
        while (!cases->CaseInfoList().empty()) cases->DeleteCaseInfo(0, false);
        if (cases->RefreshToQFW) cases->RefreshToQFW();
    } else {
        const int32_t index = indexOfCase(*cases, id);
        if (index < 0) return true;
        cases->DeleteCaseInfo(index, true);
    }
    if (auto& send = engine_.face().context().links.sendToBXOG) send(deleteCaseMessage(id == kAll ? 0 : id));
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
    if (!links_.cases || !links_.caseCycler) {
        unwired("case cycler", "showing a case");
        return true;
    }
    const auto list = links_.cases->CaseInfoList();
    int32_t index = -1;
    if (c.head.Sender_e16 == kComponentControlServer && c.kind() == kShowByIndex) index = c.head.Value_n16;
    else index = indexOfCase(*links_.cases, id);
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return true;
    callLink(engine_.face().context().unwired, engine_.face().context().links.writeDownUndo, "undo steps",
             "the undo point before a case");
    links_.caseCycler->Set_CurrentPreviewCase(list[static_cast<size_t>(index)], index);
    return true;
}

bool ViewerCommandDispatch::teamOnViewer(const Command& c) {
    auto r = c.body();
    const uint64_t viewerId = r.u64();
    const uint64_t teamId = r.u64();
    if (r.failed()) return false;
    TWindowViewerFace& face = engine_.face();
    if (viewerId == 0 || viewerId == kAll) {
        for (TWindowViewer* v : face.WindowViewerList_tp())
            if (v->CycleTeamID_u64p() == teamId) v->StopPlay(true);
    } else if (TWindowViewer* v = face.GetWindowViewerByID(viewerId)) {
        v->StartCycle(teamId);
    }
    face.Do_AllViewerInfo_ToBXOG();
    return true;
}

// From the control server and the consoles the team itself, from the local
// peers only its id (they wrote its file).
bool ViewerCommandDispatch::storeTeam(const Command& c) {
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
        teams->Add_Team(std::move(*team));
        return true;
    }
    auto r = c.body();
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    if (!teams) unwired("cycle-team manager", "storing cycle teams");
    else teams->Refresh_Team(id);
    return true;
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
    if (id == 0 || id == kAll) links_.teams->Delete_AllTeam();
    else links_.teams->Delete_Team(id, true);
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
