#pragma once
// camrender's decoder: H.264 or HEVC stream units decoded by libavcodec and
// drawn into the window of a video output. Video only.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "libs/camera/include/camdecode.h"
#include "libs/camera/video/x_target.h"
#include "libs/mediabridge/av_owners.h"
#include "libs/mediabridge/decoder.h"

namespace camrender {

class RenderDecoder : public DecodeVideo {
public:
    explicit RenderDecoder(VideoFactory* factory);

    VideoFactory* factory() const { return factory_; }
    int32_t setVideoOut(VideoOut* out);
    int32_t openStream(const char* mode, const uint8_t* header, uint32_t size);
    int32_t inputData(const uint8_t* data, uint32_t size);
    int32_t setVolume(int32_t volume);
    int32_t captureImage(const char* path);

private:
    bool openLocked(const uint8_t* header, uint32_t size);
    void keepLocked(const mediabridge::DecodedPicture& picture);
    void drawLocked();

    VideoFactory* const factory_;
    std::mutex mutex_;  // the client's thread and the play thread both call in
    VideoOut* out_ = nullptr;
    std::unique_ptr<mediabridge::Decoder> decoder_;  // from the stream header on
    mediabridge::ScalerPtr drawScaler_;  // to the window's size, in one pass
    camvideo::XTarget target_;
    int32_t volume_ = 0;
    mediabridge::FramePtr last_;  // a copy of the last picture, for captures
};

// A 24-bit BMP of a top-down BGR picture; false when it could not be written.
bool writeBmp(const std::string& path, const uint8_t* bgr, int width, int height);

}  // namespace camrender
