#pragma once
// What a test compares of two walls: every viewer's identity, flags, place
// and content, in id order, so that the list order of the collection does
// not matter.
#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "host/viewers/face/window_viewer_face.h"
#include "platform/text.h"

namespace viewers::testing {

struct ViewerSummary {
    uint64_t id, parent;
    bool manual, floating;
    TRect split, bounds;
    uint8_t kind;
    std::string text;
    bool operator==(const ViewerSummary&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ViewerSummary& v) {
    auto rect = [&](const TRect& r) { os << "{" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << "}"; };
    os << "viewer " << v.id << " parent " << v.parent << (v.manual ? " manual" : "") << (v.floating ? " floating" : "")
       << " split ";
    rect(v.split);
    os << " bounds ";
    rect(v.bounds);
    return os << " kind " << int(v.kind) << " '" << v.text << "'";
}

inline std::vector<ViewerSummary> wallOf(TWindowViewerFace& face) {
    std::vector<ViewerSummary> out;
    for (const TWindowViewer* v : face.WindowViewerList_tp())
        out.push_back({v->ID_u64p(), isRealId(v->ParentID_u64p()) ? v->ParentID_u64p() : 0, v->ManualCreate_b8p(),
                       v->Floating_b8p(), v->WindowRect_Split_rp(), v->BoundsRect(),
                       v->PlayContext_prp().Head_r.PlayKind_r.MainKind_u8,
                       platform::toUtf8(v->PlayContext_prp().Host_pc16)});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return out;
}

}  // namespace viewers::testing
