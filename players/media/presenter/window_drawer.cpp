#include "players/media/presenter/window_drawer.h"

namespace presenter {

TWindowDrawer::TWindowDrawer(std::unique_ptr<platform::WindowPainter> painter) : painter_(std::move(painter)) {}

std::unique_ptr<TWindowDrawer> TWindowDrawer::open(uint64_t window) {
    auto painter = platform::WindowPainter::open(window);
    if (!painter) return nullptr;
    return std::unique_ptr<TWindowDrawer>(new TWindowDrawer(std::move(painter)));
}

bool TWindowDrawer::draw(const TYV12Picture& picture, platform::WindowSize target) {
    if (!usable(picture) || target.width <= 0 || target.height <= 0) return false;
    // Scaled straight into what the server reads: no copy of the pixels on our side.
    const auto canvas = painter_->canvas(target.width, target.height);
    if (!canvas.pixels || !scaler_.scale(picture, canvas.pixels, canvas.stride, target.width, target.height))
        return false;
    return painter_->paintCanvas(0, 0);
}

}  // namespace presenter
