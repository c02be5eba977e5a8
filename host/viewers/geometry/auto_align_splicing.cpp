/*
 * Keeps the measured wall and the operator's work area behind one mutex. Construction loads only
 * the work area; Align then measures the monitors, rearranges them, measures again and stores the
 * wall. File access and platform calls are done before the lock is taken, so readers, which get
 * copies, wait only for short assignments.
 */
#include "host/viewers/geometry/auto_align_splicing.h"

#include <algorithm>

#include "host/viewers/geometry/max_wall.h"
#include "host/viewers/geometry/monitor_alignment.h"
#include "platform/log.h"
#include "platform/screens.h"

namespace viewers {
namespace {

// Built on the first call, so the log is ready whenever the first object of this class is
// constructed.
const platform::Log& wallLog() {
    static const platform::Log instance{"wall"};
    return instance;
}

// The limit only counts while it shows some of the desktop; a file from another
// wall PC must not put the work area off-screen.
bool showsOnDesktop(const TRect& limit, const TRect& desktop) {
    // Touching edges do not count as showing: on a desktop 0,0,1920,1080 a limit with Left 1920 is
    // off it, while one with Left 1919 still shows a column of pixels.
    return !(limit.Left >= desktop.Right || limit.Top >= desktop.Bottom ||
             desktop.Left >= limit.Right || desktop.Top >= limit.Bottom);
}

}  // namespace

TAutoAlignSplicing::TAutoAlignSplicing(std::filesystem::path exeDir)
    : limitFile_(limitShowInfoPath(exeDir)) {
    LoadLimitShowInfo();
}

void TAutoAlignSplicing::LoadLimitShowInfo() {
    auto info = readLimitShowInfo(limitFile_);
    // Without a readable record the defaults stay: limit off, empty rectangle.
    if (!info) return;
    const TRect desktop = toRect(platform::desktopRect());
    if (info->LimitShow_b8 && !showsOnDesktop(info->LimitRect_r, desktop)) {
        wallLog().warn("work area %d,%d,%d,%d lies off the desktop %d,%d,%d,%d; not limited",
                       info->LimitRect_r.Left, info->LimitRect_r.Top, info->LimitRect_r.Right,
                       info->LimitRect_r.Bottom, desktop.Left, desktop.Top, desktop.Right,
                       desktop.Bottom);
        // Only the switch is cleared, and only in memory; the rectangle is still stored below, so
        // LimitRectSetting can return it.
        info->LimitShow_b8 = false;
    }
    std::lock_guard lock(mutex_);
    LimitShow_b8m = info->LimitShow_b8;
    LimitRect_rm = info->LimitRect_r;
}

std::vector<RMonitorInfo> TAutoAlignSplicing::EnumMonitors() {
    const auto monitors = platform::attachedMonitors();
    if (!monitors) return {};
    return monitorInfos(*monitors);
}

void TAutoAlignSplicing::applyCorrection(std::vector<RMonitorInfo>& monitors, bool LCD_b8i) {
    // When there is nothing to correct, the system's monitor arrangement is left untouched.
    if (!CorrectMonitorPositions(monitors, LCD_b8i)) return;
    const auto placements = correctedPlacements(monitors);
    for (const auto& p : placements)
        wallLog().info("monitor %s to %dx%d%+d%+d", p.name.c_str(), p.bounds.width(),
                       p.bounds.height(), p.bounds.left, p.bounds.top);
    platform::arrangeMonitors(placements);
}

void TAutoAlignSplicing::Align(bool LCD_b8i) {
    auto before = EnumMonitors();
    if (before.empty()) {
        wallLog().warn("no monitors listed; the wall geometry stays as it was");
        return;
    }
    applyCorrection(before, LCD_b8i);
    // The first list holds the wanted positions, and applyCorrection reports no result, so the
    // wall is built from what the platform lists afterwards.
    const auto monitors = EnumMonitors();
    if (monitors.empty()) {
        wallLog().warn("no monitors listed after the arrangement; the wall geometry stays");
        return;
    }
    // Read only after the rearrangement, which can change the desktop's extent as well.
    const TRect desktop = toRect(platform::desktopRect());
    MaxWall wall = findMaxWall(monitors, desktop);
    const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                      [](const RMonitorInfo& m) { return m.Primary_b8; });
    wallLog().info("wall %d,%d,%d,%d on %zu of %zu monitors", wall.bounds.Left, wall.bounds.Top,
                   wall.bounds.Right, wall.bounds.Bottom, wall.monitors.size(), monitors.size());
    std::lock_guard lock(mutex_);
    // With no primary monitor in the list, the one from the previous Align stays.
    if (primary != monitors.end()) MainMonitorInfo_rm = *primary;
    MaxWallBoundsrect_rm = wall.bounds;
    List_MaxWall_tm = std::move(wall.monitors);
}

bool TAutoAlignSplicing::SaveLimitShowInfo(const RLimitShowInfo& Info_ri) {
    if (!writeLimitShowInfo(limitFile_, Info_ri)) return false;
    std::lock_guard lock(mutex_);
    LimitShow_b8m = Info_ri.LimitShow_b8;
    LimitRect_rm = Info_ri.LimitRect_r;
    return true;
}

TRect TAutoAlignSplicing::MaxWallBoundsrect_rp() const {
    std::lock_guard lock(mutex_);
    return MaxWallBoundsrect_rm;
}

std::vector<RMonitorInfo> TAutoAlignSplicing::MaxWall_tp() const {
    std::lock_guard lock(mutex_);
    return List_MaxWall_tm;
}

bool TAutoAlignSplicing::LimitShow_b8p() const {
    std::lock_guard lock(mutex_);
    return LimitShow_b8m;
}

TRect TAutoAlignSplicing::LimitRect_rp() const {
    std::lock_guard lock(mutex_);
    // Switch and rectangle are read under one lock, so they belong to the same setting; calling
    // LimitShow_b8p and then LimitRectSetting could mix the states before and after a save.
    return LimitShow_b8m ? LimitRect_rm : MaxWallBoundsrect_rm;
}

TRect TAutoAlignSplicing::LimitRectSetting() const {
    std::lock_guard lock(mutex_);
    return LimitRect_rm;
}

RMonitorInfo TAutoAlignSplicing::MainMonitorInfo() const {
    std::lock_guard lock(mutex_);
    return MainMonitorInfo_rm;
}

}  // namespace viewers
