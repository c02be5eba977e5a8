#include "host/core/capture/capture_services.h"

#include "common/config/kind_config_set.h"
#include "host/core/capture/avdevice_capture.h"

std::unique_ptr<TDirect3D> CreateDirect3D() { return std::make_unique<TDirect3D>(); }

std::unique_ptr<TDXGICaptureRect> CreateDesktopCapture() { return std::make_unique<TDXGICaptureRect>(); }

std::unique_ptr<TDS_VideoInputManager> CreateVideoInputManager(TDirect3D& renderer,
                                                               const common::TKindConfigSet& config) {
    return std::make_unique<TDS_VideoInputManager>(renderer, std::make_unique<TAvDeviceCapture>(), [&config] {
        return TInputFrameLimit{config.LimitFPS_AllInput_b8p(), config.LimitFPS_Input_b8p()};
    });
}
