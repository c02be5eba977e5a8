#pragma once
// The viewer engine speaks of the shared wall rectangle by its short names.
#include "common/base/rect.h"

namespace viewers {
using common::BoundingRect;
using common::PtInRect;
using common::RectsOverlap;
using common::TPoint;
using common::TRect;
}  // namespace viewers
