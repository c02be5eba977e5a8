#pragma once
// The main thread's side of the case cycler and the cycle teams: the window
// messages their threads post, carried out on the viewers.
//   44029 the next item of a cycling viewer (payload RCycleItemPlay)
//   44031 lay a case (payload RCaseShowRequest; lParam -1000 reloads the cases)
//   44032 the cycler shows the case at lParam
#include <cstdint>
#include <functional>

#include "host/viewers/cases/cycle_team_file.h"
#include "platform/messages.h"

namespace viewers {

class TWindowViewerFace;
class TVideoPreviewCaseSet;

struct RCycleItemPlay {
    uint64_t ViewerID_u64 = 0;
    RViewerCycleTeam_ItemInfo Item_r;
};

constexpr int64_t kReloadCases = -1000;

// 44031 alone, for a window that marks the shown case by itself.
void routeCaseLaying(platform::MessageTable& table, TWindowViewerFace& face, TVideoPreviewCaseSet& cases);
// caseMarked: where the cycler's current case is shown to the operator.
void routeCaseShow(platform::MessageTable& table, TWindowViewerFace& face, TVideoPreviewCaseSet& cases,
                   std::function<void(int32_t index)> caseMarked = {});
void routeCycleItems(platform::MessageTable& table, TWindowViewerFace& face);

// Starts one team item in the viewer; false when nothing was started.
bool playCycleItem(TWindowViewerFace& face, const RCycleItemPlay& play);

}  // namespace viewers
