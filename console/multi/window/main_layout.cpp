#include "console/multi/window/main_layout.h"

#include <algorithm>
#include <limits>
#include <cmath>

namespace console {

RMainLayout mainLayout(int32_t W, int32_t H, int32_t rightBarWidth) {
    RMainLayout l;
    l.PlayFrame_Rect = {492, 16, 492 + (W - 524), 16 + (H - 16 - 282)};
    l.FunctionItems = {103, 19, 340, H - 19 - 285};
    l.PlayFrame_Panel = {509, 34, W - 684, H - 384};
    l.LeftFrame = {16, 16, 476, H - 282};
    l.BottomFrame = {16, H - 266, 16 + (W - 32), H - 266 + 250};
    l.FunctionBar = framedFunctionBar(l.PlayFrame_Rect);
    // From 92 down to the bottom of the picture's panel.
    l.RightFunctionBar = {W - rightBarWidth - 50, 92, rightBarWidth, l.PlayFrame_Panel.Bottom() - 92};
    return l;
}

RPlace framedFunctionBar(const common::TRect& playFrame) {
    return {playFrame.Left + 2, playFrame.Bottom - kFramedBarHeight - 2, playFrame.Width() - 4, kFramedBarHeight};
}

std::optional<RFit> fitPicture(int32_t viewW, int32_t viewH, int32_t wallW, int32_t wallH) {
    if (wallW <= 0 || wallH <= 0) return std::nullopt;
    const int64_t vw = std::max(viewW, 0), vh = std::max(viewH, 0);
    RFit fit;
    // Compared crosswise: the view is at least as wide, for its height, as the wall.
    if (vh == 0 || vw * wallH >= int64_t{wallW} * vh) {
        const auto width = static_cast<int32_t>(int64_t{wallW} * vh / wallH);
        fit.Picture = {static_cast<int32_t>((vw - width) / 2), 0, width, static_cast<int32_t>(vh)};
    } else {
        const auto height = static_cast<int32_t>(int64_t{wallH} * vw / wallW);
        fit.Picture = {0, static_cast<int32_t>((vh - height) / 2), static_cast<int32_t>(vw), height};
    }
    fit.ZoomMin = static_cast<int32_t>(int64_t{fit.Picture.Width} * 100 / wallW);
    return fit;
}

std::optional<RFit> refitFullScreen(const RPlace& picture, int32_t viewW, int32_t viewH, int32_t wallW,
                                    int32_t wallH) {
    if (wallW <= 0 || wallH <= 0) return std::nullopt;
    if (picture.Width > viewW || picture.Height > viewH) {
        RFit kept{picture, std::nullopt};
        if (picture.Width <= viewW) kept.Picture.Left = (viewW - picture.Width) / 2;
        if (picture.Height <= viewH) kept.Picture.Top = (viewH - picture.Height) / 2;
        return kept;
    }
    return fitPicture(viewW, viewH, wallW, wallH);
}

namespace {

// num / den by the nearest integer, halves to even; den > 0.
int64_t roundHalfEven(int64_t num, int64_t den) {
    int64_t q = num / den, r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
    return q;
}

// One axis of the zoom: the new start of a picture of size in a view of view.
int64_t zoomAxis(int64_t oldStart, int64_t oldSize, int64_t size, int64_t view) {
    if (size < view || oldSize <= 0) return (view - size) / 2;
    // view / 2 - size * (view / 2 - oldStart) / oldSize, over one denominator.
    int64_t start = roundHalfEven(view * oldSize - size * (view - 2 * oldStart), 2 * oldSize);
    if (start > 0) start = start + size > view ? 0 : (view - size) / 2;
    else if (start < 0 && start + size < view) start = view - size;
    return start;
}

int32_t clampedInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

RPlace zoomPicture(const RPlace& old, int32_t viewW, int32_t viewH, int32_t wallW, int32_t wallH, int32_t percent) {
    const int64_t p = std::max(percent, 0);
    const int64_t w = roundHalfEven(std::max<int64_t>(wallW, 0) * p, 100);
    const int64_t h = roundHalfEven(std::max<int64_t>(wallH, 0) * p, 100);
    return {clampedInt(zoomAxis(old.Left, old.Width, w, viewW)), clampedInt(zoomAxis(old.Top, old.Height, h, viewH)),
            clampedInt(w), clampedInt(h)};
}

int32_t panStep(int32_t pos, int32_t delta, int32_t size, int32_t viewSize) {
    if (delta == 0) return pos;
    if (pos + delta > 0) return 0;
    // The edge as it stood before this step: a fast move may overshoot once.
    if (pos + size < viewSize) return viewSize - size;
    return pos + delta;
}

int32_t wheelStep(int32_t delta) {
    if (delta == 0) return 0;
    const int32_t step = delta / 120;
    if (step != 0) return step;
    return delta > 0 ? 1 : -1;
}

std::optional<RSize> logoSize(int32_t pictureW, int32_t pictureH, int32_t imageHeight) {
    if (pictureW <= 0 || pictureH <= 0) return std::nullopt;
    // nearbyint rounds halves to even in the default rounding mode.
    auto width = static_cast<int32_t>(std::nearbyint(static_cast<double>(pictureW) / pictureH * imageHeight));
    int32_t height = imageHeight;
    if (width > kLogoMaxWidth) {
        width = kLogoMaxWidth;
        height = static_cast<int32_t>(std::nearbyint(static_cast<double>(pictureH) / pictureW * kLogoMaxWidth));
    }
    return RSize{width, height};
}

uint8_t hostPageKind(uint8_t k, uint8_t dkt) {
    switch (dkt) {
    case 0:
    case 2:
        return k == 10 ? 12 : k;
    case 3:
        if (k == 0 || k == 2) return 2;
        if (k == 10 || k == 12) return 12;
        if (k == 11 || k >= 13) return 13;
        return 3;
    case 4:
        return k < 10 ? 0 : 10;
    default:
        return k;
    }
}

std::optional<RPageOffer> pageOffer(uint8_t k) {
    switch (k) {
    case 0:
    case 10:
        return RPageOffer{};
    case 2:
    case 12:
        return RPageOffer{true, false, false, false};
    case 3:
    case 13:
        return RPageOffer{true, true, false, true};
    case 1:
    case 4:
    case 5:
    case 11:
    case 14:
    case 15:
    case 255:
        return RPageOffer{true, true, true, true};
    default:
        return std::nullopt;
    }
}

common::TRect dragGrip(common::TRect r, EGrip grip, int32_t dx, int32_t dy, int32_t parentW, int32_t parentH) {
    const bool left = grip == EGrip::Left || grip == EGrip::LeftTop || grip == EGrip::LeftBottom;
    const bool top = grip == EGrip::Top || grip == EGrip::LeftTop || grip == EGrip::RightTop;
    const bool right = grip == EGrip::Right || grip == EGrip::RightTop || grip == EGrip::RightBottom;
    const bool bottom = grip == EGrip::Bottom || grip == EGrip::RightBottom || grip == EGrip::LeftBottom;
    if (left) r.Left = std::min(std::max(0, r.Left + dx), r.Right - kGripMinSize);
    if (top) r.Top = std::min(std::max(0, r.Top + dy), r.Bottom - kGripMinSize);
    if (right) r.Right = std::max(std::min(parentW, r.Right + dx), r.Left + kGripMinSize);
    if (bottom) r.Bottom = std::max(std::min(parentH, r.Bottom + dy), r.Top + kGripMinSize);
    return r;
}

}  // namespace console
