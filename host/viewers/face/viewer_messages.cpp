/*
 * Registers four handlers in the message table and carries each message out on the face. A handler
 * first resolves its viewer from wParam through namedViewer, or takes an id from the payload, and
 * acts only when that worked; what fails a check goes to drop instead. The handlers keep a
 * reference to the face, so it must outlive the routes.
 */
#include "host/viewers/face/viewer_messages.h"

#include <chrono>
#include <limits>

#include "common/base/window_messages.h"
#include "host/viewers/face/window_viewer_face.h"
#include "platform/log.h"

namespace viewers {

namespace {

using namespace std::chrono_literals;

const platform::Log gLog("viewers");

using Drops = std::shared_ptr<ViewerMessageDrops>;

// The count goes up before the log call, so the logged total includes this message, and drops that
// warnEvery keeps quiet about are counted too.
void drop(const Drops& drops, int message, const char* why) {
    ++drops->count;
    gLog.warnEvery(10s, "window message %d dropped: %s (%llu dropped so far)", message, why,
                   static_cast<unsigned long long>(drops->count.load()));
}

// The viewer a message names by its address; nullptr (dropped) when it is gone.
TWindowViewer* namedViewer(TWindowViewerFace& face, const platform::MessageEvent& m, const Drops& drops) {
    TWindowViewer* v = face.liveViewer(m.wParam());
    if (!v) drop(drops, m.message(), "its wParam names no viewer of the wall");
    return v;
}

void setViewerState(TWindowViewerFace& face, platform::MessageEvent& m, const Drops& drops) {
    // The state field is 32 bits wide: a larger value would arrive as another state.
    if (m.lParam() < std::numeric_limits<int32_t>::min() || m.lParam() > std::numeric_limits<int32_t>::max())
        return drop(drops, m.message(), "its viewer state does not fit 32 bits");
    // The cast loses nothing after the range check; unchecked, 4294967298 would be cut to state 2.
    if (TWindowViewer* v = namedViewer(face, m, drops)) v->SetViewerState_n32p(static_cast<int32_t>(m.lParam()));
}

void moveToStoredPoint(TWindowViewerFace& face, platform::MessageEvent& m, const Drops& drops) {
    TWindowViewer* v = namedViewer(face, m, drops);
    if (!v) return;
    const TPoint p = v->GetStoragePoint();
    const TRect b = v->BoundsRect();
    // Only the position is compared, since the size is kept: bounds 100,100,500,400 with the
    // stored point 0,0 become 0,0,400,300. A viewer already there is not set again.
    if (b.Left == p.X && b.Top == p.Y) return;
    v->SetBoundsRect({p.X, p.Y, p.X + b.Width(), p.Y + b.Height()});
}

void clientEdit(TWindowViewerFace& face, platform::MessageEvent& m, const Drops& drops) {
    const uint64_t* id = m.payloadAs<uint64_t>();
    if (!id) return drop(drops, m.message(), "it carries no viewer id");
    if (m.lParam() == kClientEditStart) face.StartClientEdit(*id);
    else if (m.lParam() == kClientEditStop) face.StopClientEdit(*id);
    else drop(drops, m.message(), "its lParam is neither 1 (start) nor -1 (stop)");
}

}  // namespace

std::shared_ptr<const ViewerMessageDrops> routeViewerMessages(platform::MessageTable& table, TWindowViewerFace& face) {
    // Each handler holds its own shared_ptr to the counter, so it lives as long as a route or the
    // caller needs it; the caller gets a read-only view.
    auto drops = std::make_shared<ViewerMessageDrops>();
    table.route(kMsgViewerDblClick, [&face, drops](platform::MessageEvent& m) {
        if (TWindowViewer* v = namedViewer(face, m, drops)) face.Do_ViewerDblClick(v, true);
    });
    table.route(kMsgSetViewerState, [&face, drops](platform::MessageEvent& m) { setViewerState(face, m, drops); });
    table.route(kMsgViewerToStoredPoint,
                [&face, drops](platform::MessageEvent& m) { moveToStoredPoint(face, m, drops); });
    table.route(kMsgClientEdit, [&face, drops](platform::MessageEvent& m) { clientEdit(face, m, drops); });
    return drops;
}

}  // namespace viewers
