#pragma once
// The last wall states before the operator's editing steps, in memory only,
// for the operator panel's back and forward buttons. A step back first keeps
// the wall as it stands, so that stepping forward again ends on it.
//
//   TOperationStepCtrlManager steps(links);
//   steps.WriteDown_LastBackWorkState();  // before each editing step
//   steps.Stepback();  steps.Stepforward();
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "common/base/missing_hooks.h"
#include "host/viewers/cases/preview_case_info.h"

class TOperationStepCtrlManager {
public:
    static constexpr size_t kKeptSteps = 5;

    struct Links {
        std::function<viewers::RPreviewCaseInfo()> capture;          // the wall now (Checked_b8 false)
        std::function<void(const viewers::RPreviewCaseInfo&)> show;  // ShowPreviewCase(record, false)
        std::function<void()> restack;                               // ShowAllViewerByZOrder
        std::function<bool()> caseCycling;
    };

    explicit TOperationStepCtrlManager(Links links) : links_(std::move(links)) {}

    void WriteDown_LastBackWorkState();
    void Stepback();
    void Stepforward();

    int32_t StepIndex_n32p() const { return StepIndex_n32m; }
    size_t count() const { return List_WorkState_tm.size(); }

private:
    bool cycling();
    void show(const viewers::RPreviewCaseInfo& record);

    Links links_;
    int32_t StepIndex_n32m = -1;
    std::deque<viewers::RPreviewCaseInfo> List_WorkState_tm;  // newest first
    bool CurrentWorkState_b8m = false;
    viewers::RPreviewCaseInfo CurrentWorkState_rm;  // the wall at the first step back
    MissingHooks unwired_{"undo"};
};
