// The exports of the video output and the part zoom.
#include "libs/camera/include/camvideo.h"
#include "libs/camera/util/logger.h"
#include "libs/camera/video/part_zoom.h"
#include "libs/camera/video/registry.h"
#include "libs/camera/video/video_out.h"
#include "libs/camera/video/yuv_tables.h"

namespace camsdk {

Logger& componentLog() {
    static Logger logger("camvideo_wk.log", "camvideo_err.log");
    return logger;
}

}  // namespace camsdk

namespace {

// A function-local static is built on the first call, once even with several threads, so the
// exports do not depend on initialisation order.
camvideo::Registry<VideoOut, camvideo::VideoOutObject>& videoOuts() {
    static camvideo::Registry<VideoOut, camvideo::VideoOutObject> registry;
    return registry;
}

camvideo::Registry<PartZoom, camvideo::PartZoomObject>& partZooms() {
    static camvideo::Registry<PartZoom, camvideo::PartZoomObject> registry;
    return registry;
}

}  // namespace

extern "C" {

// On entry the pointer should hold null or an earlier object, which create() destroys before it
// makes the new one.
void CreateVideoOut(VideoOut** out) { videoOuts().create(out); }
void DestroyVideoOut(VideoOut** out) { videoOuts().destroy(out); }

void CreatePartZoom(PartZoom** zoom) {
    // The converters use these tables for every frame; asking for them here puts the first use at
    // creation rather than inside a draw.
    camvideo::yuvTables();
    partZooms().create(zoom);
}
void DestroyPartZoom(PartZoom** zoom) { partZooms().destroy(zoom); }

}  // extern "C"
