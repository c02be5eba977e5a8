#pragma once
// Changes the size of a window on a real X display (a TestWall's), as a
// viewer's window changes when the operator resizes it, and waits until the
// server reports the new size.
#include <cstdint>
#include <string>

namespace testsupport {

// False when the display does not open or the size is not reached within a
// few seconds.
bool resizeWindow(const std::string& display, uint64_t window, int width, int height);

}  // namespace testsupport
