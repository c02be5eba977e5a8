/*
 * Runs two timers around the work-state files: a single-shot one that loads the last wall after a
 * delay, and one that keeps saving the current wall. Control goes from Restore through
 * Load_WorkState, which lays the state, to Start; from then on onSaveTick calls
 * WriteDown_WorkState and rearms its timer. The wall and the case cycle are reached through the
 * links, and only afterShow uses the engine directly.
 */
#include "host/core/workstate/work_state_ctrl.h"

#include "common/base/arithmetic_function.h"
#include "host/viewers/face/viewer_engine.h"

using namespace viewers;

TWorkStateCtrl::TWorkStateCtrl(std::filesystem::path folder, ViewerEngine& engine, Links links, Timing timing)
    : files_(std::move(folder)), engine_(engine), links_(std::move(links)), timing_(timing) {
    Timer_tm.setInterval(timing_.firstSave);
    QObject::connect(&Timer_tm, &QTimer::timeout, [this] { onSaveTick(); });
    RestoreTimer_tm.setSingleShot(true);
    RestoreTimer_tm.setInterval(timing_.restoreDelay);
    QObject::connect(&RestoreTimer_tm, &QTimer::timeout, [this] { Load_WorkState(); });
}

void TWorkStateCtrl::Restore() {
    Timer_tm.stop();
    RestoreTimer_tm.start();
}

void TWorkStateCtrl::Start() {
    Timer_tm.setInterval(timing_.firstSave);
    Timer_tm.start();
    Started_b8m = true;
}

void TWorkStateCtrl::Stop() {
    Timer_tm.stop();
    Timer_tm.setInterval(timing_.firstSave);
    Started_b8m = false;
}

void TWorkStateCtrl::onSaveTick() {
    // Stopped while saving, so the period counts from the end of a save: by default 10 s to the
    // first, then 3 s after each.
    Timer_tm.stop();
    Timer_tm.setInterval(timing_.save);
    WriteDown_WorkState();
    // The flag is read after the save, so a Stop called during it holds.
    if (Started_b8m) Timer_tm.start();
}

int32_t TWorkStateCtrl::cycleKind() {
    const auto kind = unwired_.ask(links_.cycleKind, "case cycler", "naming the running case cycle");
    // Without an answer the file gets -1, and a restore then lays the wall but starts no cycle.
    return static_cast<int32_t>(kind.value_or(EWorkStateCycle::None));
}

bool TWorkStateCtrl::WriteDown_WorkState() {
    if (!links_.capture) {
        unwired_.note("wall capture", "saving the work state");
        return false;
    }
    const auto image = encodeWorkStateFile({cycleKind(), links_.capture()});
    // The cycle kind is part of the image, so a change of cycle alone is written too.
    std::string proof = TArithmeticFunction::Calculation_BufferProof(image);
    if (proof == Calculation_s16m) return false;
    // The proof is kept only after a whole save, so a failed one is tried again.
    if (!files_.save(image)) return false;
    Calculation_s16m = std::move(proof);
    ++writes_;
    return true;
}

bool TWorkStateCtrl::SaveBeforeExit() { return Started_b8m && WriteDown_WorkState(); }

void TWorkStateCtrl::Load_WorkState() {
    // Saving stops first, so that no tick can store a half-laid wall.
    Stop();
    if (links_.reopenClockAndWeather) links_.reopenClockAndWeather();
    else unwired_.note("clock and weather", "reopening them after a restart");
    auto load = files_.load();
    restoredFrom_ = load.from;
    if (load.state) layState(*load.state);
    // Set even when no copy could be read; saving then starts from the wall as it stands.
    restoreDone_ = true;
    Start();
}

void TWorkStateCtrl::layState(const RWorkState& state) {
    const auto kind = state.CycleKind_n32;
    // A plain cycle lays its own cases: the wall under it is not worth restoring.
    if (kind == static_cast<int32_t>(EWorkStateCycle::Plain)) {
        if (links_.startCycle) links_.startCycle(false);
        else unwired_.note("case cycler", "starting the plain case cycle again");
        return;
    }
    if (!links_.show) unwired_.note("wall show", "laying the restored wall");
    else links_.show(state.Case_r);
    afterShow(state.Case_r);
    log_.info("work state restored: %zu viewers", state.Case_r.ViewerList_t.size());
    if (kind > 0) {
        if (links_.startCycle) links_.startCycle(true);
        else unwired_.note("case cycler", "starting the weekly plan again");
    }
}

// By id: the show drops empty records and re-sorts the viewers, so positions
// in the record no longer match positions on the wall.
void TWorkStateCtrl::afterShow(const RPreviewCaseInfo& record) {
    TWindowViewerFace& face = engine_.face();
    // This pass comes before the loop, so the full-wall viewer raised there is not put back under
    // the others.
    face.ShowAllViewerByZOrder();
    bool fullWallDone = false;
    for (const RPreviewCaseViewer& r : record.ViewerList_t) {
        TWindowViewer* v = face.GetWindowViewerByID(r.ID_u64);
        if (!v) continue;
        v->SetManualCreate_b8p(r.ManualCreate_b8);
        if (!fullWallDone && r.State_u8 == kStateFullWall) {
            v->SetViewerState_n32p(kStateFullWall);
            v->raise();
            fullWallDone = true;
        }
    }
}
