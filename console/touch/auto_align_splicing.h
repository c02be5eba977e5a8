#pragma once
// The two rectangles the touch console lays out its view of the wall by: the
// bounds of the monitor it runs on, and the wall's limit rectangle as the
// host reports it (the whole desktop of this PC when the host does not).
#include <cstdint>

#include "common/base/rect.h"

namespace console::touch {

class TQDMX_MessageManager;

class TAutoAlignSplicing {
public:
    TAutoAlignSplicing();

    // Asks the host for its limit rectangle while the link is logged in.
    void Align(const TQDMX_MessageManager& link);

    const common::TRect& LimitWallRect_rp() const { return LimitWallRect_rm; }
    void SetLimitWallRect_rp(const common::TRect& r) { LimitWallRect_rm = r; }
    const common::TRect& BoundsRect_SubControlor_rp() const { return BoundsRect_SubControlor_rm; }
    bool LimitShow_b8p() const { return LimitShow_b8m; }

private:
    common::TRect LimitWallRect_rm;
    common::TRect BoundsRect_SubControlor_rm;
    bool LimitShow_b8m = false;
};

// The host's language id on a connection of its own (never the control
// link, whose event thread reads every reply); -1 (all bits) on any failure.
uint32_t GetServerLanguageID(const TQDMX_MessageManager& link);

}  // namespace console::touch
