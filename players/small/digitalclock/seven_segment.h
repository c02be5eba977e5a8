#pragma once
// The clock face "HH:MM:SS" as rectangles: seven segments per digit and two
// dots per colon. The same rectangles paint the face and cut the window's
// shape where no compositor blends it.
#include <QRect>
#include <QSize>

#include <string_view>
#include <vector>

namespace ledclock {

constexpr int kMinLineWidth = 1;
constexpr int kMaxLineWidth = 24;
constexpr int kDefaultLineWidth = 8;

struct FaceGeometry {
    int digitWidth = 56;
    int digitHeight = 104;
    int gap = 10;
    int padding = 14;
};

// The window's size for a face of that geometry (it does not depend on the
// line width, so a width change never moves the window).
QSize faceSize(const FaceGeometry& g);

// The lit rectangles of text (digits and ':'; other characters stay dark),
// in window coordinates.
std::vector<QRect> faceRects(std::string_view text, int lineWidth, const FaceGeometry& g);

}  // namespace ledclock
