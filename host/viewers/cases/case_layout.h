#pragma once
// Where the records of a saved case land on the present wall: fractions of
// the background's client area become pixels, cells snap to the monitor edges
// and close their seams, and what cannot be laid here leaves the case.
#include <span>
#include <vector>

#include "host/viewers/cases/preview_case_info.h"
#include "host/viewers/geometry/rect.h"

namespace viewers {

// left/top = C.Left/Top + trunc(size x fraction), right/bottom likewise; an
// edge within 2 pixels of the client area's edge becomes that edge.
TRect caseRectToPixels(const RCoordinateRect& f, const TRect& client);

// Removes records whose split rectangle has no width or height here, then
// sub-viewer records whose parent is not in the case.
void dropUnlayableRecords(std::vector<RPreviewCaseViewer>& records, const TRect& client);

// Fills the pixel rectangles of the top-level records: converted, snapped to
// the monitors (desktop pixels; screenOffset maps client to desktop), bounds
// equal to the cell when within 2 pixels of it, then the seams between split
// cells closed over the left and top edges.
void placeTopLevelRecords(std::vector<RPreviewCaseViewer>& records, const TRect& client,
                          std::span<const TRect> monitors, TPoint screenOffset);

// A sub-viewer's place in its parent: trunc(size x fraction), no snapping.
TRect subViewerRect(const RCoordinateRect& f, int32_t parentWidth, int32_t parentHeight);

// S clamped to C with 2 pixels of tolerance on every edge.
TRect clampedToClient(TRect r, const TRect& client);

}  // namespace viewers
