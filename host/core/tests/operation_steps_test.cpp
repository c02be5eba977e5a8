// Undo and redo over a real wall: the editing steps are splits that the
// viewer collection records itself before it changes the wall.
#include <gtest/gtest.h>

#include "host/core/workstate/operation_steps.h"
#include "host/core/workstate/work_state_capture.h"
#include "host/viewers/tests/viewer_rig.h"
#include "host/core/tests/wall_summary.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

using Wall = std::vector<testing::ViewerSummary>;

// The rig and the step manager need each other: the wall's links call the manager, and the
// manager's links act on the wall. The rig is built first with links to a still empty pointer, and
// the constructor body then fills it.
struct StepsRig {
    StepsRig() : rig(testing::gridLayout(2, 1), linksRecordingInto(steps)) {
        TOperationStepCtrlManager::Links links;
        links.capture = [this] { return captureWallState(*rig.engine, false); };
        links.show = [this](const RPreviewCaseInfo& r) { showWallState(*rig.engine, r, WallStateShow::Undo); };
        links.restack = [this] { rig.face().ShowAllViewerByZOrder(); };
        links.caseCycling = [this] { return cycling; };
        steps = std::make_unique<TOperationStepCtrlManager>(links);
    }
    static ViewerLinks linksRecordingInto(std::unique_ptr<TOperationStepCtrlManager>& steps) {
        ViewerLinks links;
        // Captures the pointer by reference, not the manager, which does not exist yet. The null
        // check covers calls made while the rig is being built.
        links.writeDownUndo = [&steps] {
            if (steps) steps->WriteDown_LastBackWorkState();
        };
        return links;
    }
    Wall wall() { return testing::wallOf(rig.face()); }
    // Edit n splits the wall into n rows: every wall after an edit differs.
    std::vector<Wall> edit(int count) {
        // after[k] is the wall that edit k + 1 left behind, so after six edits the current wall is
        // after[5].
        std::vector<Wall> after;
        for (int n = 1; n <= count; ++n) {
            rig.face().Do_SplitWindow(true, n, 1);
            after.push_back(wall());
        }
        return after;
    }

    // Members are destroyed in reverse order, so the manager also outlives the rig that calls it.
    std::unique_ptr<TOperationStepCtrlManager> steps;  // before the rig: its links point here
    testing::WallRig rig;
    bool cycling = false;
};

TEST(OperationSteps, TwoBackAndTwoForwardEndOnTheWallBeforeTheSteps) {
    StepsRig s;
    const auto after = s.edit(6);
    s.steps->Stepback();
    EXPECT_EQ(s.wall(), after[4]);
    s.steps->Stepback();
    EXPECT_EQ(s.wall(), after[3]);
    s.steps->Stepforward();
    EXPECT_EQ(s.wall(), after[4]);
    // Edits record the wall before they change it, so none of them wrote down after[5]. Returning
    // to it works only if stepping back kept the wall it left.
    s.steps->Stepforward();
    EXPECT_EQ(s.wall(), after[5]);
    s.steps->Stepforward();
    EXPECT_EQ(s.wall(), after[5]) << "nothing lies beyond the wall as it was";
}

TEST(OperationSteps, StepsBackStopAtTheOldestOfFiveKept) {
    StepsRig s;
    // Six edits record the starting wall and after[0] to after[4]. With five kept, the starting
    // wall drops out and after[0] is the oldest.
    const auto after = s.edit(6);
    EXPECT_EQ(s.steps->count(), TOperationStepCtrlManager::kKeptSteps);
    for (int i = 0; i < 5; ++i) s.steps->Stepback();
    EXPECT_EQ(s.wall(), after[0]);
    s.steps->Stepback();
    s.steps->Stepback();
    EXPECT_EQ(s.wall(), after[0]) << "the wall before the first edit was not kept";
    s.steps->Stepforward();
    EXPECT_EQ(s.wall(), after[1]);
}

TEST(OperationSteps, AStepAfterStepsBackStartsAFreshLine) {
    StepsRig s;
    s.edit(3);
    s.steps->Stepback();
    const auto back = s.wall();
    // Edits from the second wall while the third still lies ahead. Stepping forward later must
    // lead to this edit, not to that third wall.
    s.rig.face().Do_SplitWindow(true, 2, 2);
    const auto edited = s.wall();
    s.steps->Stepback();
    EXPECT_EQ(s.wall(), back);
    s.steps->Stepforward();
    EXPECT_EQ(s.wall(), edited);
}

TEST(OperationSteps, NothingToStepOnAFreshStart) {
    StepsRig s;
    const auto start = s.wall();
    s.steps->Stepback();
    s.steps->Stepforward();
    EXPECT_EQ(s.wall(), start);
    EXPECT_EQ(s.steps->StepIndex_n32p(), -1);
}

TEST(OperationSteps, EditsDuringACaseCycleAreNotRecorded) {
    StepsRig s;
    // The manager asks for this flag through its link, so setting it after construction is enough.
    // The wall still reports each edit; the manager is what declines to record it.
    s.cycling = true;
    s.edit(3);
    EXPECT_EQ(s.steps->count(), 0u);
    const auto now = s.wall();
    s.steps->Stepback();
    EXPECT_EQ(s.wall(), now);
}

}  // namespace
}  // namespace viewers
