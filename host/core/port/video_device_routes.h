#pragma once
// Where camwatch's and the consoles' camera messages reach the video device
// manager: camwatch's login, its online and state reports (1/250 and 1/251
// from 30013), a console's camera list (1/253 from the control server) and
// the pushes after a control-server login.
#include <cstdint>
#include <functional>

namespace contents {
class TVideoDeviceManager;
}
namespace panel {
class TVideoDeviceListView;
class TInputerListView;
}
class TQFW_MessageManager;

void routeVideoDevices(contents::TVideoDeviceManager& devices, TQFW_MessageManager& port);

// The panel's camera and input lists in the push after a control-server
// login; idleTime is the sharer manager's mouse-idle time (sent with 204).
// The panel calls it once it has made the lists.
void routeSourceListPushes(panel::TVideoDeviceListView& cameras, panel::TInputerListView& inputs,
                           std::function<uint32_t()> idleTime, TQFW_MessageManager& port);
