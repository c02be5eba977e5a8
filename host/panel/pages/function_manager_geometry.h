#pragma once
// The operator panel's frame arithmetic, kept apart from the widgets so each
// rule (placement inside the background, resize grips, collapse) can be
// checked against plain numbers.
#include <cstdint>

#include "common/base/rect.h"

namespace panel {

// A coordinate clamped into [low, high - size]; when size exceeds the room
// the far edge wins, so the panel's close image and page stay reachable.
int32_t clampPanelEdge(int32_t value, int32_t low, int32_t high, int32_t size);

// Height the bars need: last bar bottom + the bar panel + a margin, never
// below 725 (the pages' own controls need that much).
int32_t panelMinimumHeight(int32_t lastBarBottom, int32_t barPanelHeight);

struct PanelSpan {
    int32_t top;
    int32_t height;
    bool operator==(const PanelSpan&) const = default;
};
// dy < 0 pulls the top edge up; the top never rises above boundsTop.
PanelSpan dragTopGrip(PanelSpan now, int32_t dy, int32_t boundsTop, int32_t minHeight);
// dy > 0 pushes the bottom edge down; the bottom never passes boundsBottom.
PanelSpan dragBottomGrip(PanelSpan now, int32_t dy, int32_t boundsBottom, int32_t minHeight);

// The panel kept inside the background: never larger, never outside.
common::TRect keepPanelInside(const common::TRect& panel, const common::TRect& bounds);

// A drag becomes a move once the cursor left the start by more than this.
constexpr int32_t kPanelMoveThreshold = 8;
bool panelDragMoved(common::TPoint begin, common::TPoint now);

}  // namespace panel
