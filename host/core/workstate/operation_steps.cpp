/*
 * Walks through the recorded walls by an index that names the entry the next step back will show.
 * Recording puts a wall at the front and resets the index to 0, which also ends any way forward.
 */
#include "host/core/workstate/operation_steps.h"

bool TOperationStepCtrlManager::cycling() {
    return unwired_.ask(links_.caseCycling, "case cycler", "keeping undo steps out of case cycles").value_or(false);
}

void TOperationStepCtrlManager::show(const viewers::RPreviewCaseInfo& record) {
    if (links_.show) links_.show(record);
    else unwired_.note("wall show", "stepping back and forward");
    if (links_.restack) links_.restack();
}

// A cycle changes the wall by itself: its cases are no steps of the operator's.
void TOperationStepCtrlManager::WriteDown_LastBackWorkState() {
    if (cycling()) return;
    if (!links_.capture) return unwired_.note("wall capture", "recording undo steps");
    List_WorkState_tm.push_front(links_.capture());
    StepIndex_n32m = 0;
    CurrentWorkState_b8m = false;
    if (List_WorkState_tm.size() > kKeptSteps) List_WorkState_tm.pop_back();
}

void TOperationStepCtrlManager::Stepback() {
    const auto steps = static_cast<int32_t>(List_WorkState_tm.size());
    if (steps == 0 || StepIndex_n32m >= steps) return;
    // Taken only when leaving the present wall; during a case cycle it is not taken.
    if (!CurrentWorkState_b8m && StepIndex_n32m == 0 && links_.capture && !cycling()) {
        CurrentWorkState_rm = links_.capture();
        CurrentWorkState_b8m = true;
    }
    if (StepIndex_n32m < 0) StepIndex_n32m = 0;
    show(List_WorkState_tm[static_cast<size_t>(StepIndex_n32m)]);
    ++StepIndex_n32m;
}

// With two steps and the index at 2, the first call shows entry 0, the second the wall kept by
// Stepback, if there is one.
void TOperationStepCtrlManager::Stepforward() {
    if (List_WorkState_tm.empty() || StepIndex_n32m < 1) return;
    --StepIndex_n32m;
    if (StepIndex_n32m - 1 >= 0) show(List_WorkState_tm[static_cast<size_t>(StepIndex_n32m - 1)]);
    else if (CurrentWorkState_b8m) show(CurrentWorkState_rm);
}
