#pragma once
// Where camwatch's and the consoles' camera messages reach the video device
// manager: camwatch's login, its online and state reports (1/250 and 1/251
// from 30013), a console's camera list (1/253 from the control server) and
// the pushes after a control-server login.
namespace contents {
class TVideoDeviceManager;
}
class TQFW_MessageManager;

void routeVideoDevices(contents::TVideoDeviceManager& devices, TQFW_MessageManager& port);
