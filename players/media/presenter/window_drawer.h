#pragma once
// What both presenters do on Linux with one window: each YV12 picture is
// scaled to a target size and put into the window through a painter of its
// own (own X connection, so any one thread may draw). The X server clips the
// viewer's docked children, so no child window of our own is needed.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/window_painter.h"
#include "players/media/presenter/yv12_picture.h"
#include "players/media/presenter/yv12_scaler.h"

namespace presenter {

class TWindowDrawer {
public:
    // nullptr headless, for window 0 or a window that does not exist.
    static std::unique_ptr<TWindowDrawer> open(uint64_t window);

    uint64_t window() const { return painter_->window(); }
    // nullopt once the window is gone.
    std::optional<platform::WindowSize> clientSize() { return painter_->clientSize(); }
    // The picture stretched over target at the window's top left. False when
    // the picture is unusable, nothing scales or the window is gone.
    bool draw(const TYV12Picture& picture, platform::WindowSize target);

private:
    explicit TWindowDrawer(std::unique_ptr<platform::WindowPainter> painter);

    std::unique_ptr<platform::WindowPainter> painter_;
    TYV12Scaler scaler_;
};

// Both presenters compare sizes with the lowest bit cleared: a window one
// pixel wider is not worth a remake.
inline int32_t evenSize(int32_t n) { return n & ~int32_t{1}; }

}  // namespace presenter
