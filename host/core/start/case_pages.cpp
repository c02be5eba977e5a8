#include "host/core/start/case_pages.h"

#include "common/base/arithmetic_function.h"
#include "host/viewers/cases/case_push.h"
#include "host/viewers/cases/preview_case_cycler.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "host/viewers/cases/viewer_cycle_team_manager.h"
#include "host/viewers/viewer/window_viewer.h"
#include "host/viewers/face/viewer_engine.h"
#include "platform/log.h"

using namespace viewers;

namespace {

const platform::Log gLog("cases");
// What a new case starts with; the operator changes both on its tile or by 514.
constexpr uint16_t kNewCaseCycleSeconds = 10;

bool createCase(const CasePageParts& p, const std::u16string& name) {
    RPreviewCaseInfo info;
    info.Head_r.ID_u64 = p.newCaseId ? p.newCaseId() : TArithmeticFunction::CreateID();
    info.Head_r.Checked_b8 = true;
    info.Head_r.CycleTime_u16 = kNewCaseCycleSeconds;
    info.CaseName_pc16 = name;
    info.BackgroundImageFile_pc16 = p.engine->background().ImageFile_s16p().u16string();
    info.ViewerList_t = p.engine->face().caseViewers();
    if (p.titleIds) info.TitleIDs_pu8 = p.titleIds();
    const uint64_t id = info.Head_r.ID_u64;
    const QImage thumbnail = caseThumbnail(p.engine->background());
    saveCaseThumbnail(thumbnail, p.cases->ThumbnailFile(id));
    const auto announced = addCaseMessage(info, thumbnail);
    // The control server hears only of a case that is in the file.
    if (!p.cases->AddCaseInfo(std::move(info))) {
        gLog.warn("case %llu: the case file could not be written, not added", static_cast<unsigned long long>(id));
        return false;
    }
    if (auto& send = p.engine->face().context().links.sendToBXOG; send && !announced.empty()) send(announced);
    return true;
}

int32_t indexOfCase(const TVideoPreviewCaseSet& cases, uint64_t id) {
    const auto list = cases.CaseInfoList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->Head_r.ID_u64 == id) return static_cast<int32_t>(i);
    return -1;
}

void tellDeleted(const CasePageParts& p, uint64_t id) {
    if (auto& send = p.engine->face().context().links.sendToBXOG) send(deleteCaseMessage(id));
}

}  // namespace

panel::TCasesPage::Links casesPageLinks(CasePageParts parts) {
    panel::TCasesPage::Links l;
    l.createCase = [parts](const std::u16string& name) { return createCase(parts, name); };
    l.deleteCase = [parts](uint64_t id) {
        const int32_t index = indexOfCase(*parts.cases, id);
        if (index < 0) return false;
        // Gone from the list even when the file could not be written: told either way.
        const bool saved = parts.cases->DeleteCaseInfo(index, true);
        tellDeleted(parts, id);
        return saved;
    };
    l.deleteAllCases = [parts] {
        TVideoPreviewCaseSet& cases = *parts.cases;
        bool saved = true;
        while (!cases.CaseInfoList().empty()) saved = cases.DeleteCaseInfo(0, false) && saved;
        if (cases.RefreshToQFW) cases.RefreshToQFW();
        tellDeleted(parts, 0);  // 0: all of them
        return saved;
    };
    l.cycleKind = [parts]() -> std::optional<uint8_t> {
        if (!parts.cycler->Cycling_b8p()) return std::nullopt;
        return parts.cycler->CycleKind_u8p();
    };
    l.startCycle = [parts](uint8_t kind) {
        parts.cycler->StartCycle_PreviewCase(kind == panel::TCasesPage::kCyclePlan ? kWeeklyPlan : kPlainCycle);
    };
    l.stopCycle = [parts] { parts.cycler->StopCycle_PreviewCase(); };
    l.confirm = parts.confirm;
    l.showCase = [parts](uint64_t id) {
        const auto list = parts.cases->CaseInfoList();
        const int32_t index = indexOfCase(*parts.cases, id);
        if (index < 0) return;
        if (auto& undo = parts.engine->face().context().links.writeDownUndo) undo();
        parts.cycler->Set_CurrentPreviewCase(list[static_cast<size_t>(index)], index);
    };
    return l;
}

panel::TViewerCycleTeamPage::Links teamPageLinks(TeamPageParts parts) {
    panel::TViewerCycleTeamPage::Links l;
    l.teams = [parts] {
        std::vector<RViewerCycleTeam> out;
        for (size_t k = 0; k < parts.teams->teamCount(); ++k)
            if (auto t = parts.teams->Get_Team(static_cast<int32_t>(k))) out.push_back(std::move(*t));
        return out;
    };
    l.isCycling = [parts](uint64_t id) { return !parts.teams->cyclingViewers(id).empty(); };
    l.addTeam = [parts](RViewerCycleTeam t) { return parts.teams->Add_Team(std::move(t)); };
    l.deleteTeam = [parts](uint64_t id) { return parts.teams->Delete_Team(id, true); };
    l.stopTeam = [parts](uint64_t id) {
        for (TWindowViewer* v : parts.engine->face().WindowViewerList_tp())
            if (v->CycleTeamID_u64p() == id) v->StopPlay(true);
    };
    l.startInActiveViewer = [parts](uint64_t id) {
        if (TWindowViewer* v = parts.engine->face().ActivingViewer_tp()) v->StartCycle(id);
    };
    l.createId = parts.createId;
    if (!l.createId) l.createId = [] { return TArithmeticFunction::CreateID(); };
    l.ask = parts.ask;
    l.tell = parts.tell;
    l.depotFolder = parts.depotFolder;
    l.sources = parts.sources;
    return l;
}
