/*
 * Turns a time text into the rectangles of a seven-segment face. faceRects walks the text from the
 * left padding, adds the lit segments of each digit or the two dots of a colon, and moves on by
 * that character's width and a gap. faceSize adds up the same widths for "HH:mm:ss", so the two
 * must change together.
 */
#include "players/small/digitalclock/seven_segment.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ledclock {
namespace {

// Segments a (top), b (upper right), c (lower right), d (bottom), e (lower
// left), f (upper left), g (middle), one bit each from a.
constexpr std::array<uint8_t, 10> kDigitSegments = {
    0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110,
    0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111,
};

int colonWidth(const FaceGeometry& g) { return g.digitWidth / 3; }

void addDigit(std::vector<QRect>& out, int digit, int left, int top, int t, const FaceGeometry& g) {
    const int w = g.digitWidth, h = g.digitHeight, half = h / 2;
    const std::array<QRect, 7> segments = {
        QRect(left + t, top, w - 2 * t, t),
        QRect(left + w - t, top + t, t, half - t),
        QRect(left + w - t, top + half, t, half - t),
        QRect(left + t, top + h - t, w - 2 * t, t),
        QRect(left, top + half, t, half - t),
        QRect(left, top + t, t, half - t),
        QRect(left + t, top + half - t / 2, w - 2 * t, t),
    };
    // Bit s stands for segments[s], so the array must keep the order a to g. Digit 1 is 0b0000110,
    // which lights b and c, the two on the right.
    for (size_t s = 0; s < segments.size(); ++s)
        if (kDigitSegments[size_t(digit)] & (1u << s)) out.push_back(segments[s]);
}

void addColon(std::vector<QRect>& out, int left, int top, int t, const FaceGeometry& g) {
    // Centres a dot of side t in the colon's width.
    const int x = left + (colonWidth(g) - t) / 2;
    out.emplace_back(x, top + g.digitHeight / 3 - t / 2, t, t);
    out.emplace_back(x, top + 2 * g.digitHeight / 3 - t / 2, t, t);
}

}  // namespace

QSize faceSize(const FaceGeometry& g) {
    // Eight characters, six digits and two colons, have seven gaps between them.
    const int width = 2 * g.padding + 6 * g.digitWidth + 2 * colonWidth(g) + 7 * g.gap;
    return {width, 2 * g.padding + g.digitHeight};
}

// The thickness limit needs a digitWidth of at least three times kMinLineWidth, because clamp
// requires its lower bound not to exceed the upper.
std::vector<QRect> faceRects(std::string_view text, int lineWidth, const FaceGeometry& g) {
    // Thicker lines than a third of a digit would close its counters.
    const int t = std::clamp(lineWidth, kMinLineWidth, g.digitWidth / 3);
    std::vector<QRect> out;
    int left = g.padding;
    for (const char c : text) {
        if (c == ':') {
            addColon(out, left, g.padding, t, g);
            left += colonWidth(g) + g.gap;
            continue;
        }
        if (c >= '0' && c <= '9') addDigit(out, c - '0', left, g.padding, t, g);
        // Reached for other characters too, which leave a blank as wide as a digit.
        left += g.digitWidth + g.gap;
    }
    return out;
}

}  // namespace ledclock
