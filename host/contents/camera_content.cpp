#include "host/contents/camera_content.h"

#include "host/viewers/viewer/window_viewer.h"

namespace contents {

bool CameraContent::start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& request) {
    RVideoDevice_Channel* channel = devices_.GetCameraInfo(request.deviceId, request.subKind);
    if (!channel) return false;
    handle_ = devices_.StartPreview(channel, static_cast<uint32_t>(viewer.winId()), 0);
    return handle_ != 0;
}

void CameraContent::stop() {
    if (handle_ != 0) devices_.StopPreview(handle_);
    handle_ = 0;
}

void registerCameraContent(viewers::ContentMakers& makers, TVideoDeviceManager& devices) {
    makers.add(kContentKindCamera, [&devices](viewers::TWindowViewer&) -> std::unique_ptr<viewers::ViewerContent> {
        return std::make_unique<CameraContent>(devices);
    });
}

}  // namespace contents
