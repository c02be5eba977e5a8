#include "host/viewers/face/viewer_environment.h"

#include "common/config/kind_config_set.h"

namespace viewers {

ViewerConfig configOf(const common::TKindConfigSet& config) {
    const auto* c = &config;  // lives as long as the process
    ViewerConfig out;
    out.hideSplitLine = [c] { return c->HideSplitLine_b8p(); };
    out.jointMonitor = [c] { return c->JointMonitor_b8p(); };
    out.zoomKind = [c] { return c->ZoomKind_n32p(); };
    out.autoAlign = [c] { return c->AutoAlign_b8p(); };
    out.maxSplitCount = [c] { return c->MaxSplitCount_n32p(); };
    out.maxMonitorCount = [c] { return c->MaxMonitorCount_n32p(); };
    out.hdCount = [c] { return c->HDCount_u32p(); };
    return out;
}

}  // namespace viewers
