#pragma once
// Scales a part of the wall picture into a preview bitmap, averaging the
// pixels that fall into each target pixel (the wall is made smaller): whole
// blocks are averaged first, the rest of the way is bilinear (libswscale).
// The scaling context and the step between are kept while the sizes stay.
#include <memory>

#include "common/base/rect.h"
#include "controlserver/preview/desktop_capturer_bitmap.h"

namespace controlserver {

class BitmapStretcher {
public:
    BitmapStretcher();
    ~BitmapStretcher();
    BitmapStretcher(const BitmapStretcher&) = delete;
    BitmapStretcher& operator=(const BitmapStretcher&) = delete;

    // Scales the part `from` of source (in source pixels, cut to the source)
    // onto the whole of target. False when either side is empty.
    bool stretch(const RDesktopBitmap& source, const common::TRect& from, RDesktopBitmap& target);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace controlserver
