#pragma once
// What the viewers and their collection take from the rest of the host. The
// settings have plain defaults (as a missing configuration file gives); a
// link to a part that is not wired does nothing, answers "no" and says so once
// in the log, so nothing pretends that an absent part did its work.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/base/missing_hooks.h"
#include "platform/log.h"

namespace common {
class TKindConfigSet;
}

namespace viewers {

class TWindowViewer;

// Config/SysCfg.ini, as far as the viewers read it.
struct ViewerConfig {
    std::function<bool()> hideSplitLine = [] { return false; };
    std::function<bool()> jointMonitor = [] { return false; };
    std::function<int32_t()> zoomKind = [] { return 0; };  // 0: a double-click steps through full monitor
    std::function<bool()> autoAlign = [] { return false; };
    std::function<int32_t()> maxSplitCount = [] { return -1; };    // MSC; 0 or less: no limit
    std::function<int32_t()> maxMonitorCount = [] { return -1; };  // MC
    std::function<uint32_t()> hdCount = [] { return 0u; };          // HDC
};
ViewerConfig configOf(const common::TKindConfigSet& config);

struct ViewerLinks {
    // The local peers: a send does nothing while the peer is not logged in.
    std::function<int32_t(std::span<const uint8_t>)> sendToQFW;
    std::function<int32_t(std::span<const uint8_t>)> sendToBXOG;
    std::function<int32_t()> viewerColor;                        // RLocalBasicInfo.ViewerColor_n32
    std::function<void()> caseCyclePauseAdd, caseCyclePauseDec;  // the case cycler
    std::function<bool()> caseCycling;
    std::function<bool(uint64_t viewerId, uint64_t teamId)> teamIsCycling;
    std::function<void(uint64_t viewerId, uint64_t teamId)> teamAddViewer, teamRemoveViewer;  // the team manager
    std::function<void()> closeAllTitles;                               // the scroll titler
    std::function<void(const std::vector<uint32_t>& titleIds)> showCaseTitles;
    std::function<void()> writeDownUndo;                  // WriteDown_LastBackWorkState
    std::function<void()> refuseSplitWhileCycling;        // the host's message box
    std::function<void(TWindowViewer&)> bindViewerEvents;  // the interaction handlers
    // The sign frame, the sizing frame and the operator panel follow the active viewer.
    std::function<void(TWindowViewer* viewer, bool showSign, int8_t controllerKind)> activeViewerChanged;
};

// Logs, once per link, that a part the viewers call is not there.
// Calls the link when wired; else notes it and gives the fallback.
template <class R, class... A>
R callLink(MissingHooks& unwired, const std::function<R(A...)>& link, std::string_view name,
           std::string_view neededFor, R fallback, std::type_identity_t<A>... args) {
    if (!link) {
        unwired.note(name, neededFor);
        return fallback;
    }
    return link(args...);
}

template <class... A>
void callLink(MissingHooks& unwired, const std::function<void(A...)>& link, std::string_view name,
              std::string_view neededFor, std::type_identity_t<A>... args) {
    if (!link) return unwired.note(name, neededFor);
    link(args...);
}

}  // namespace viewers
