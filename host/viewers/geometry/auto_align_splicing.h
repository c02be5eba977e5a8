#pragma once
// The wall geometry: which part of the desktop is the wall. Measured from the
// monitors at start-up (the maximal wall), optionally narrowed by the operator
// to a work area (the limit rectangle) that is kept in System/LSI/Lsi.ifm.
// Everything that places something on the wall asks LimitRect_rp.
//
// Align and SaveLimitShowInfo run on the main thread; the readers may be on any
// thread and always see a whole rectangle.
#include <filesystem>
#include <mutex>
#include <vector>

#include "host/viewers/geometry/limit_show_info.h"
#include "host/viewers/geometry/monitor_info.h"
#include "host/viewers/geometry/rect.h"

namespace viewers {

class TAutoAlignSplicing {
public:
    // Reads the limit from <exeDir>/System/LSI/Lsi.ifm; the wall stays empty
    // until the first Align.
    explicit TAutoAlignSplicing(std::filesystem::path exeDir);
    TAutoAlignSplicing(const TAutoAlignSplicing&) = delete;
    TAutoAlignSplicing& operator=(const TAutoAlignSplicing&) = delete;

    // Measures the monitors, straightens their arrangement (LCD_b8i: monitors of
    // two sizes are lined up on one top edge instead), measures again and
    // rebuilds the maximal wall. With no monitors the previous geometry stays.
    void Align(bool LCD_b8i);

    // Writes the record, and only when that worked takes it over.
    bool SaveLimitShowInfo(const RLimitShowInfo& Info_ri);

    TRect MaxWallBoundsrect_rp() const;
    std::vector<RMonitorInfo> MaxWall_tp() const;
    bool LimitShow_b8p() const;
    // The limit rectangle while the limit is on, else the maximal wall.
    TRect LimitRect_rp() const;
    // The operator's rectangle, kept while the limit is off.
    TRect LimitRectSetting() const;
    RMonitorInfo MainMonitorInfo() const;

private:
    void LoadLimitShowInfo();
    // One enumeration; empty when the platform listed no monitor or failed.
    static std::vector<RMonitorInfo> EnumMonitors();
    static void applyCorrection(std::vector<RMonitorInfo>& monitors, bool LCD_b8i);

    const std::filesystem::path limitFile_;
    mutable std::mutex mutex_;  // guards the fields below
    bool LimitShow_b8m = false;
    TRect LimitRect_rm;
    TRect MaxWallBoundsrect_rm;
    std::vector<RMonitorInfo> List_MaxWall_tm;
    RMonitorInfo MainMonitorInfo_rm;
};

}  // namespace viewers
