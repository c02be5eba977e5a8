/*
 * Builds the regions that serve as window masks, from corner measures or from a picture's pixels.
 * The picture functions convert to a 32-bit format, and runsOf then scans each row for stretches
 * of pixels to keep. RunGatherer collects these as rectangles one pixel high and joins them in
 * batches into one region. setWindowRegion finally puts a region on a widget.
 */
#include "host/panel/kit/regions.h"

#include <QPainterPath>
#include <QPolygon>
#include <QWidget>

#include <algorithm>

namespace panel {
namespace {

struct ChannelBounds {
    int low[3];   // red, green, blue
    int high[3];
};

// The key and the tolerance hold red in the lowest byte, then green, then blue. The tolerance
// reaches upwards only, from the key's own value: a key red of 10 with tolerance 200 matches red
// 10 to 210, while green and blue must match exactly. A key red of 100 would reach 300 and stops
// at 255.
ChannelBounds boundsOf(int32_t keyColor, uint32_t tolerance) {
    ChannelBounds b{};
    const auto key = static_cast<uint32_t>(keyColor);
    for (int i = 0; i < 3; ++i) {
        b.low[i] = static_cast<int>((key >> (8 * i)) & 0xFF);
        b.high[i] = std::min(255, b.low[i] + static_cast<int>((tolerance >> (8 * i)) & 0xFF));
    }
    return b;
}

bool keyed(QRgb pixel, const ChannelBounds& b) {
    const int c[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    for (int i = 0; i < 3; ++i)
        if (c[i] < b.low[i] || c[i] > b.high[i]) return false;
    return true;
}

constexpr int kInitialRoom = 100;

// Row runs of kept pixels, y-x banded as QRegion::setRects wants them.
class RunGatherer {
public:
    // Room grows with the picture, not with the batch: a huge batch is no
    // reason to hold memory for it up front.
    explicit RunGatherer(int batchRects) : batch_(std::max(1, batchRects)) {
        rects_.reserve(std::min(batch_, kInitialRoom));
    }

    // Runs must arrive row by row and from left to right, without overlap, because flush hands
    // them to setRects unsorted. The end x lies outside the run: x0 3 and x 7 cover pixels 3 to 6.
    void add(int x0, int x, int y) {
        rects_.emplace_back(x0, y, x - x0, 1);
        if (static_cast<int>(rects_.size()) == batch_) flush();
    }

    QRegion finish() {
        flush();
        QRegion result;
        // The lightest regions stand at the back, so starting there joins small ones first and the
        // heaviest last.
        for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) result = result.united(it->region);
        return result;
    }

private:
    // Batches are joined like a binary counter, two of equal weight at a
    // time: joining each batch into one growing region costs the square of
    // the runs on a busy picture (seconds for a full-screen checkerboard).
    struct Pending {
        QRegion region;
        int weight;
    };

    void flush() {
        if (rects_.empty()) return;
        QRegion part;
        part.setRects(rects_.data(), static_cast<int>(rects_.size()));
        rects_.clear();
        pending_.push_back({std::move(part), 1});
        // After the loop the weights fall strictly from front to back. The fourth batch finds 2, 1
        // and adds 1; the two ones become 2, the two twos become 4. A fifth then leaves 4, 1.
        while (pending_.size() >= 2 && pending_[pending_.size() - 2].weight == pending_.back().weight) {
            Pending last = std::move(pending_.back());
            pending_.pop_back();
            pending_.back().region = pending_.back().region.united(last.region);
            pending_.back().weight *= 2;
        }
    }

    int batch_;
    std::vector<QRect> rects_;
    std::vector<Pending> pending_;
};

// The rows are read as QRgb values, so the image must already be in a 32-bit format; both callers
// convert it first. If no pixel is kept, the region is empty.
template <typename Kept>
QRegion runsOf(const QImage& image, int batchRects, Kept kept) {
    RunGatherer runs(batchRects);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && !kept(row[x])) ++x;
            const int x0 = x;
            while (x < image.width() && kept(row[x])) ++x;
            if (x > x0) runs.add(x0, x, y);
        }
    }
    return runs.finish();
}

}  // namespace

// The points go clockwise from the top left, and each cut corner gives its two in that direction,
// so the edges do not cross. For 100 by 50 with cuts of 8, the top right gives (92, 0) and (100,
// 8); uncut it gives (100, 0).
std::vector<QPoint> cutCornerOutline(int32_t width, int32_t height, int32_t cutX, int32_t cutY,
                                     CutCorners corners) {
    const int32_t w = width, h = height, x = cutX, y = cutY;
    std::vector<QPoint> points;
    points.reserve(8);
    auto corner = [&](bool cut, QPoint first, QPoint second, QPoint plain) {
        if (cut) {
            points.push_back(first);
            points.push_back(second);
        } else {
            points.push_back(plain);
        }
    };
    corner(corners.topLeft, {0, y}, {x, 0}, {0, 0});
    corner(corners.topRight, {w - x, 0}, {w, y}, {w, 0});
    corner(corners.bottomRight, {w, h - y}, {w - x, h}, {w, h});
    corner(corners.bottomLeft, {x, h}, {0, h - y}, {0, h});
    return points;
}

QRegion outlineRegion(const std::vector<QPoint>& outline) {
    return QRegion(QPolygon(QList<QPoint>(outline.begin(), outline.end())), Qt::OddEvenFill);
}

QRegion roundRectRegion(int32_t right, int32_t bottom, int32_t ellipseX, int32_t ellipseY) {
    if (right <= 0 || bottom <= 0) return {};
    if (ellipseX <= 0 || ellipseY <= 0) return QRegion(0, 0, right, bottom);
    QPainterPath path;
    // The ellipse sizes are full diameters, as against the radii Qt takes: an ellipse of 20 rounds
    // with radius 10.
    path.addRoundedRect(QRectF(0, 0, right, bottom), ellipseX / 2.0, ellipseY / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

std::optional<QRegion> bitmapToRegion(const QImage& image, int32_t keyColor, uint32_t tolerance, int batchRects) {
    // No value means there was no picture to read, and TransparentRegion then keeps the old shape.
    // A picture keyed all over gives an empty region instead, which hides the widget.
    if (image.isNull()) return std::nullopt;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull()) return std::nullopt;
    const ChannelBounds bounds = boundsOf(keyColor, tolerance);
    return runsOf(pixels, batchRects, [&](QRgb p) { return !keyed(p, bounds); });
}

QRegion alphaRegion(const QImage& image, uint8_t maxTransparent) {
    if (image.isNull()) return {};
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // The limit itself is cut: with 128, alpha 129 is the first kept, and 255 keeps nothing.
    return runsOf(pixels, kRegionBatchRects, [&](QRgb p) { return qAlpha(p) > maxTransparent; });
}

void setWindowRegion(QWidget& widget, const QRegion& region) {
    // One pixel outside the window: a mask that shows nothing of it.
    widget.setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

}  // namespace panel
