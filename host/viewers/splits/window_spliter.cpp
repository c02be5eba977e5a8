/*
 * Draws the grid of cells and turns pointer positions into row and column counts. pickAt does the
 * hit test for both moves and presses, lit_ holds the last cell hovered for paintEvent, and a
 * press reports its own position through OnPick_fm.
 */
#include "host/viewers/splits/window_spliter.h"

#include <QMouseEvent>
#include <QPainter>

namespace viewers {

namespace {
constexpr int kPitch = TWindowSpliter::kCellSize + TWindowSpliter::kGap;
// The last cell has no gap behind it: 8 * 28 - 2 = 222 pixels.
constexpr int kSide = TWindowSpliter::kCells * kPitch - TWindowSpliter::kGap;
}  // namespace

TWindowSpliter::TWindowSpliter(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSide, kSide);
    // Without tracking, moves arrive only while a button is held.
    setMouseTracking(true);
}

std::optional<TWindowSpliter::Pick> TWindowSpliter::pickAt(QPoint at) {
    // Negative positions must go first: -5 / 28 + 1 is 1 and would pass as the first column.
    if (at.x() < 0 || at.y() < 0 || at.x() >= kSide || at.y() >= kSide)
        return std::nullopt;
    if (at.x() % kPitch >= kCellSize || at.y() % kPitch >= kCellSize)
        return std::nullopt;
    // The point (30, 60) gives row 60 / 28 + 1 = 3 and column 30 / 28 + 1 = 2.
    return Pick{at.y() / kPitch + 1, at.x() / kPitch + 1};
}

void TWindowSpliter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor idle = isEnabled() ? QColor(0xD8, 0xD8, 0xD8) : QColor(0xEE, 0xEE, 0xEE);
    const QColor lit(0xFF, 0x80, 0x00);
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            const bool on = lit_ && r < lit_->rows && c < lit_->columns;
            painter.fillRect(c * kPitch, r * kPitch, kCellSize, kCellSize, on ? lit : idle);
        }
}

void TWindowSpliter::mouseMoveEvent(QMouseEvent* event) {
    const auto over = pickAt(event->position().toPoint());
    // Over a gap the last cells stay lit.
    if (over && over != lit_) {
        lit_ = over;
        update();
    }
}

void TWindowSpliter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto pick = pickAt(event->position().toPoint()); pick && OnPick_fm)
        OnPick_fm(*pick);
}

void TWindowSpliter::leaveEvent(QEvent*) {
    lit_.reset();
    update();
}

}  // namespace viewers
