#pragma once
// Window shapes of the kit: rounded and cut-corner outlines, and regions cut
// out of pictures by a colour key or by their opacity. All pure: they only
// compute; the controls apply them with setMask.
#include <QImage>
#include <QPoint>
#include <QRegion>

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

namespace panel {

// Which corners a cut-corner outline cuts.
struct CutCorners {
    bool topLeft = true;
    bool topRight = true;
    bool bottomRight = true;
    bool bottomLeft = true;
};

// Clockwise from the top-left: two points for each cut corner, one for each
// plain one (4 to 8 points).
std::vector<QPoint> cutCornerOutline(int32_t width, int32_t height, int32_t cutX, int32_t cutY,
                                     CutCorners corners);
// The outline filled odd-even, as the border drawn along the same points.
QRegion outlineRegion(const std::vector<QPoint>& outline);

// The rounded window shape from (0, 0) to (right, bottom) with a corner
// ellipse of ellipseX by ellipseY pixels.
QRegion roundRectRegion(int32_t right, int32_t bottom, int32_t ellipseX, int32_t ellipseY);

// Pixels whose red, green and blue each lie in [key, key + tolerance] (the
// upper bound clipped at 255) are left out; the rest is the region, built from
// row runs and joined batchRects rectangles at a time to keep unions few.
// Key and tolerance are 0x00BBGGRR; the top byte of either is ignored. An
// image without a pixel left gives an empty region; only a null image gives
// no region.
constexpr int kRegionBatchRects = 2000;
std::optional<QRegion> bitmapToRegion(const QImage& image, int32_t keyColor, uint32_t tolerance,
                                      int batchRects = kRegionBatchRects);

// Pixels more opaque than maxTransparent; empty for a null image.
QRegion alphaRegion(const QImage& image, uint8_t maxTransparent);

// Makes the region the widget's window shape. An empty region hides the whole
// window, where QWidget::setMask would take it for no mask at all.
void setWindowRegion(QWidget& widget, const QRegion& region);

}  // namespace panel
