#pragma once
// The split-join band: a rectangle that an operator drags (or a console
// sends) across split viewers, grown until it covers whole viewers only, so
// that the viewers under it can be freed and the band split anew.
#include <span>

#include "host/viewers/geometry/rect.h"

namespace viewers {

enum class ESplitJoin : int {
    InOneViewer = 1,   // the band lies in one viewer: split that viewer
    Grown = 2,         // the band now covers whole viewers
    FreeArea = 3,      // a corner is off the split viewers: a free area
};

// cells: the split rectangles of the split viewers in list order. On Grown the
// band is replaced by the grown rectangle.
ESplitJoin splitJoinBand(std::span<const TRect> cells, TRect& band);

}  // namespace viewers
