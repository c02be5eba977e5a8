#pragma once
// The wall as one case record: what the work state and the undo steps keep,
// and what laying a record gives back.
//
//   auto record = captureWallState(engine, true);
//   showWallState(engine, record, WallStateShow::Restore);
#include "host/viewers/cases/preview_case_info.h"

namespace viewers {
class ViewerEngine;
}

// One viewer record per viewer in list order, with the background picture
// and the ids of the scroll titles in use. checked: the record's Checked_b8
// (true in the work state, false in undo captures).
viewers::RPreviewCaseInfo captureWallState(viewers::ViewerEngine& engine, bool checked,
                                           std::vector<uint32_t> titlesInUse = {});

enum class WallStateShow {
    Restore,  // the work state's restore: shown directly, the contents started as recorded
    Undo,     // an undo or redo step: shown as a case is
};
// Lays a kept wall again through the case show.
void showWallState(viewers::ViewerEngine& engine, const viewers::RPreviewCaseInfo& record, WallStateShow how);
