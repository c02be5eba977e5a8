#pragma once
// A camera channel shown in a viewer (content kind 6): camwatch draws it into
// the viewer's own window; the content only holds the preview handle.
#include "host/contents/video_device_manager.h"
#include "host/viewers/viewer/viewer_content.h"

namespace contents {

constexpr uint8_t kContentKindCamera = 6;

class CameraContent : public viewers::ViewerContent {
public:
    explicit CameraContent(TVideoDeviceManager& devices) : devices_(devices) {}
    ~CameraContent() override { stop(); }
    bool start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& request) override;
    void stop() override;

private:
    TVideoDeviceManager& devices_;
    uint32_t handle_ = 0;
};

// The viewers' maker for kind 6; devices outlives the viewers.
void registerCameraContent(viewers::ContentMakers& makers, TVideoDeviceManager& devices);

}  // namespace contents
