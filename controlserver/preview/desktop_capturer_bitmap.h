#pragma once
// The wall picture is the shared desktop capture's picture.
#include "media/capture/desktop_bitmap.h"

namespace controlserver {
using capture::RDesktopBitmap;
}  // namespace controlserver
