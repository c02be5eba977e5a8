/*
 * Sorts a band into one of three outcomes and widens it only when its corners lie on different
 * viewers. splitJoinBand looks first for one viewer holding two opposite corners, then for a
 * corner on no viewer, and only then alternates snapToFirst with growBy until no rule fires. The
 * band is written only on Grown, and an empty cell list gives FreeArea.
 */
#include "host/viewers/splits/split_joint.h"

#include <algorithm>

namespace viewers {

namespace {

bool inAny(std::span<const TRect> cells, TPoint p) {
    return std::any_of(cells.begin(), cells.end(), [&](const TRect& v) { return PtInRect(v, p); });
}

void takeWhole(TRect& q, const TRect& v) { q = BoundingRect(q, v); }

// The first rule that fires for this viewer grows the band; false when none does.
bool growBy(TRect& q, const TRect& v) {
    // These are references into q, so assigning them moves the band. The second half of each
    // condition requires v to stick out of q; without it a covered viewer would fire forever.
    auto& [L, T, R, B] = q;
    if (PtInRect(v, {L, B}) && !(L <= v.Left && v.Bottom <= B)) {
        L = std::min(L, v.Left), B = std::max(B, v.Bottom), R = std::max(R, v.Right);
        return true;
    }
    if (PtInRect(v, {R, T}) && !(T <= v.Top && v.Right <= R)) return takeWhole(q, v), true;
    if (PtInRect(v, {R, B}) && !(v.Right == R && v.Bottom == B)) return takeWhole(q, v), true;
    if (PtInRect(q, {v.Left, v.Top}) && !(v.Bottom <= B && v.Right <= R)) {
        R = std::max(R, v.Right), B = std::max(B, v.Bottom);
        return true;
    }
    if (PtInRect(q, {v.Left, v.Bottom}) && !(T <= v.Top && v.Right <= R)) {
        T = std::min(T, v.Top), R = std::max(R, v.Right);
        return true;
    }
    if (PtInRect(q, {v.Right, v.Top}) && !(L <= v.Left && v.Bottom <= B)) {
        L = std::min(L, v.Left), B = std::max(B, v.Bottom);
        return true;
    }
    if (PtInRect(q, {v.Right, v.Bottom}) && !(L <= v.Left && T <= v.Top)) {
        L = std::min(L, v.Left), T = std::min(T, v.Top);
        return true;
    }
    return false;
}

void snapToFirst(std::span<const TRect> cells, TRect& q) {
    for (const TRect& v : cells)
        if (PtInRect(v, {q.Left, q.Top})) {
            q = {v.Left, v.Top, std::max(q.Right, v.Right), std::max(q.Bottom, v.Bottom)};
            return;
        }
}

}  // namespace

ESplitJoin splitJoinBand(std::span<const TRect> cells, TRect& band) {
    for (const TRect& v : cells)
        if (PtInRect(v, {band.Left, band.Top}) && PtInRect(v, {band.Right, band.Bottom}))
            return ESplitJoin::InOneViewer;
    const TPoint corners[] = {{band.Left, band.Top}, {band.Right, band.Top}, {band.Left, band.Bottom},
                              {band.Right, band.Bottom}};
    for (TPoint c : corners)
        if (!inAny(cells, c)) return ESplitJoin::FreeArea;
    TRect q = band;
    bool grew = true;
    // Sides only move outward, so this ends. With cells {0,0,1920,1080} and {1920,0,3840,1080},
    // the band {100,100,2500,500} snaps to {0,0,2500,1080}; the second cell then holds {2500,0}
    // and makes it {0,0,3840,1080}.
    while (grew) {
        snapToFirst(cells, q);
        grew = std::any_of(cells.begin(), cells.end(), [&](const TRect& v) { return growBy(q, v); });
    }
    band = q;
    return ESplitJoin::Grown;
}

}  // namespace viewers
