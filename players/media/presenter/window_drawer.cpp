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
    const size_t pixels = size_t(target.width) * size_t(target.height);
    if (backBuffer_.size() != pixels) backBuffer_.assign(pixels, 0);
    const size_t stride = size_t(target.width) * 4;
    if (!scaler_.scale(picture, backBuffer_.data(), stride, target.width, target.height)) return false;
    return painter_->paint(backBuffer_.data(), stride, target.width, target.height, 0, 0);
}

}  // namespace presenter
