#pragma once
// One test wall for the whole test program (starting Xorg takes a while) and
// windows on it to present into.
#include <cstdlib>
#include <memory>

#include "media/binding/bound_libraries.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

namespace presentertest {

// The binding starts SDL when it loads. The presenters need no sound, and
// SDL's session bus, found through the test wall's display, keeps memory
// past the exit: load the binding before any case points at a display.
inline const bool kBoundBeforeTheWall = [] {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::unsetenv("DISPLAY");
    return binding::boundLibraries().sdl2.AudioEnable_b8p();
}();

inline testsupport::TestWall& sharedWall() {
    static testsupport::TestWall wall{2, 1, 1920, 1080};
    return wall;
}

struct WallWindow {
    std::unique_ptr<testsupport::XCanvas> canvas;
    uint64_t window = 0;
    int width = 0;
    int height = 0;

    // Points this process at the wall, so presenters made afterwards draw.
    bool show(int w, int h, int left = 1800, int top = 100) {
        auto& wall = sharedWall();
        if (!wall.started()) return false;
        ::setenv("DISPLAY", wall.display().c_str(), 1);
        canvas = std::make_unique<testsupport::XCanvas>(wall.display());
        // Across the monitors' seam, as a viewer may be.
        window = canvas->opened() ? canvas->showWindow({left, top, w, h}) : 0;
        width = w;
        height = h;
        return window != 0;
    }
    std::vector<uint32_t> read() { return canvas->readWindow(window, width, height); }
    void destroy() {
        if (window) canvas->destroyWindow(window);
        window = 0;
    }
    ~WallWindow() {
        if (window) canvas->destroyWindow(window);
    }
};

#define SKIP_WITHOUT_WALL()                                   \
    if (!presentertest::sharedWall().started())               \
        GTEST_SKIP() << presentertest::sharedWall().failure()

}  // namespace presentertest
