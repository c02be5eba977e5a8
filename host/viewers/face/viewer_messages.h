#pragma once
// The main window's messages that act on one viewer, carried out on the
// main thread:
//   44025 the wParam viewer is double-clicked as by the operator (the
//         sub-controller is told)
//   44027 the wParam viewer takes the viewer state in lParam
//   44041 the wParam viewer goes back to its stored point
//   44053 a console's editing of the viewer whose id the payload holds
//         starts (lParam 1) or stops (lParam -1)
// A wParam that names no viewer of the collection, an lParam the message
// has no meaning for and a 44053 without its id are dropped and counted.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/messages.h"

namespace viewers {

class TWindowViewerFace;

struct ViewerMessageDrops {
    std::atomic<uint64_t> count{0};
};

constexpr int64_t kClientEditStart = 1;
constexpr int64_t kClientEditStop = -1;

std::shared_ptr<const ViewerMessageDrops> routeViewerMessages(platform::MessageTable& table, TWindowViewerFace& face);

}  // namespace viewers
