#pragma once
// The arithmetic of the multi-host console's main window, apart from the
// widgets so that every rule can be checked on its own: where the areas go on
// a monitor, how the live picture fits the wall, how a browse drag pans it,
// the wheel's zoom step, the logo's size, which pages a host's kinds offer and
// how the size frame's grips move. Whole pixels; divisions truncate toward
// zero unless said otherwise.
#include <cstdint>
#include <optional>

#include "common/base/rect.h"

namespace console {

// Left, top, width, height: the form of the window's own placements.
struct RPlace {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Right() const { return Left + Width; }
    int32_t Bottom() const { return Top + Height; }
    bool operator==(const RPlace&) const = default;
};

// The main areas on a primary monitor of W x H.
struct RMainLayout {
    common::TRect PlayFrame_Rect;  // the drawn frame around the live picture
    RPlace FunctionItems;          // the source pages
    RPlace PlayFrame_Panel;        // the live picture's panel inside the frame
    common::TRect LeftFrame;       // the drawn frame behind the page buttons
    common::TRect BottomFrame;     // the drawn frame behind the bottom bar
    RPlace FunctionBar;            // the function bar under the framed picture
    RPlace RightFunctionBar;       // the right bar, rightBarWidth wide
};
RMainLayout mainLayout(int32_t W, int32_t H, int32_t rightBarWidth);

// The framed function bar: below the picture, inside the frame's edge.
RPlace framedFunctionBar(const common::TRect& playFrame);
constexpr int32_t kFramedBarHeight = 66;
constexpr int32_t kFullScreenBarHeight = 70;

// The picture's place in a view of viewW x viewH for a wall of wallW x wallH
// and the zoom bar's minimum; nullopt (nothing changes) for an empty wall.
struct RFit {
    RPlace Picture;
    std::optional<int32_t> ZoomMin;  // none: the zoom bar stays as it is
};
std::optional<RFit> fitPicture(int32_t viewW, int32_t viewH, int32_t wallW, int32_t wallH);
// Full screen keeps a picture larger than the view in either direction and
// only centres it along the axes where it fits; otherwise it fits.
std::optional<RFit> refitFullScreen(const RPlace& picture, int32_t viewW, int32_t viewH, int32_t wallW,
                                    int32_t wallH);

// The picture's place at percent of a wall of wallW x wallH in a view of
// viewW x viewH: centred along an axis where it is smaller than the view,
// else kept about the old picture's centre and against the view's edges.
// Whole pixels by the nearest, halves to even.
RPlace zoomPicture(const RPlace& old, int32_t viewW, int32_t viewH, int32_t wallW, int32_t wallH, int32_t percent);

// One pan step along one axis: the picture's new left (or top) for a cursor
// move of delta, a picture of size in a view of viewSize.
int32_t panStep(int32_t pos, int32_t delta, int32_t size, int32_t viewSize);
// The pan delta along one axis: the cursor's move when the picture is larger
// than the view, else 0.
inline int32_t panDelta(int32_t cursor, int32_t last, int32_t size, int32_t viewSize) {
    return size > viewSize ? cursor - last : 0;
}

// The zoom step of a wheel delta: 0 for 0, else delta / 120 with at least one
// step in the delta's direction.
int32_t wheelStep(int32_t delta);

// The logo's size in an image imageHeight high: the picture's aspect with at
// most 300 wide, rounded half to even; nullopt for an empty picture.
struct RSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const RSize&) const = default;
};
std::optional<RSize> logoSize(int32_t pictureW, int32_t pictureH, int32_t imageHeight);
constexpr int32_t kLogoMaxWidth = 300;

// The host's page kind from its application and desktop kinds.
uint8_t hostPageKind(uint8_t AppKind_u8, uint8_t DktKind_u8);
// What the kind offers; nullopt for kinds that leave the pages as they are.
struct RPageOffer {
    bool Inputs = false;
    bool VideoDevices = false;
    bool Docks = false;  // docked windows and applications
    bool VideoDeviceManager = false;
};
std::optional<RPageOffer> pageOffer(uint8_t kind);
constexpr int32_t kRightButtonGap = 16;

// The size frame's grips, in the parent's coordinates.
enum class EGrip { Left, Top, Right, Bottom, LeftTop, RightTop, RightBottom, LeftBottom };
constexpr int32_t kGripMinSize = 32;
common::TRect dragGrip(common::TRect r, EGrip grip, int32_t dx, int32_t dy, int32_t parentW, int32_t parentH);

}  // namespace console
