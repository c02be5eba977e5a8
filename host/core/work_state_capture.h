#pragma once
// The wall as one case record: what the work state and the undo steps keep,
// and what laying a record gives back.
//
//   auto record = captureWallState(engine, true);
//   layWallState(engine, record);
#include "host/viewers/preview_case_info.h"

namespace viewers {
class ViewerEngine;
}

// One viewer record per viewer in list order, with the background picture.
// checked: the record's Checked_b8 (true in the work state, false in undo
// captures). No scroll title is in use while the host has no titler.
viewers::RPreviewCaseInfo captureWallState(viewers::ViewerEngine& engine, bool checked);

// Rebuilds the wall from a record: the viewers with their ids, places and
// flags, the background picture, and a start of every content that was
// playing. The other viewers are freed. Stands where the case show will:
// restore and undo reach it through a link, so the case show can take over.
void layWallState(viewers::ViewerEngine& engine, const viewers::RPreviewCaseInfo& record);

// A record's fractions in pixels of the client area c: truncated, each edge
// within 2 pixels of c's edge put on it.
viewers::TRect casePixels(const viewers::RCoordinateRect& f, const viewers::TRect& c);
