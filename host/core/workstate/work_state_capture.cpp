/*
 * Reads the wall out of the engine into one case record and hands such a record back to the
 * engine's case show, keeping no state of its own.
 */
#include "host/core/workstate/work_state_capture.h"

#include "host/viewers/geometry/background.h"
#include "host/viewers/face/viewer_engine.h"
#include "platform/text.h"

using namespace viewers;

RPreviewCaseInfo captureWallState(ViewerEngine& engine, bool checked, std::vector<uint32_t> titlesInUse) {
    RPreviewCaseInfo record;
    record.Head_r.Checked_b8 = checked;
    record.TitleIDs_pu8 = std::move(titlesInUse);
    record.BackgroundImageFile_pc16 = platform::toUtf16(engine.background().ImageFile_s16p().string());
    record.ViewerList_t = engine.face().caseViewers();
    return record;
}

void showWallState(ViewerEngine& engine, const RPreviewCaseInfo& record, WallStateShow how) {
    RPreviewCaseInfo copy = record;  // the case show may drop records that this wall cannot hold
    // Both show calls work on the copy, so the caller's record stays whole and can be laid again.
    if (how == WallStateShow::Restore) engine.face().ShowPreviewCase_Direct(copy, true);
    else engine.face().ShowPreviewCase(copy, false);
}
