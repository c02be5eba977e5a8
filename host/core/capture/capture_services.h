#pragma once
// What host start-up creates for video on the wall PC's own screens: the
// frame renderer and the desktop capture (with the other managers, after the
// main window), and the capture inputs (with the desktop-sharer manager).
// Each is made once and kept until the host ends.
#include <memory>

#include "host/core/capture/direct3d.h"
#include "host/core/capture/dxgi_capture_rect.h"
#include "host/core/capture/video_input_manager.h"

namespace common {
class TKindConfigSet;
}

std::unique_ptr<TDirect3D> CreateDirect3D();
std::unique_ptr<TDXGICaptureRect> CreateDesktopCapture();
// The V4L2 devices through libavdevice; the frame halving comes from config
// as it is when each preview starts. renderer and config outlive the manager.
std::unique_ptr<TDS_VideoInputManager> CreateVideoInputManager(TDirect3D& renderer,
                                                               const common::TKindConfigSet& config);
