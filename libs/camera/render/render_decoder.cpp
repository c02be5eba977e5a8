/*
 * Turns stream units into pictures in a window. A HEAD unit, given to openStream or met among the
 * frames, picks the codec and builds the decoder; later video units are decoded, copied into last_
 * and drawn scaled to the window's present size. The copy serves both drawing and captures, so a
 * picture can be saved after the decoder has moved on. Callers arrive through a table of function
 * pointers; the public methods that touch shared state take mutex_, and those named Locked expect
 * it to be held already.
 */
#include "libs/camera/render/render_decoder.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "libs/camera/include/camstream.h"

extern "C" {
#include <libavutil/imgutils.h>
}
#include "libs/camera/util/logger.h"

namespace camrender {
namespace {

constexpr uint32_t kCodecH264 = AV_CODEC_ID_H264;
constexpr uint32_t kCodecHevc = AV_CODEC_ID_HEVC;
// Larger pictures are refused before any size arithmetic.
constexpr int kMaxSide = 16384;

// Valid because kDecoderOps is private to this file and only the RenderDecoder constructor
// installs it.
RenderDecoder* self(DecodeVideo* d) { return static_cast<RenderDecoder*>(d); }

// Filled by position: the nulls keep the later entries in their places, so adding or dropping one
// shifts those after it.
const DecodeVideoOps kDecoderOps = {
    [](DecodeVideo* d) { return self(d)->factory(); },
    [](DecodeVideo* d, VideoOut* out) { return self(d)->setVideoOut(out); },
    nullptr,
    nullptr,
    nullptr,
    [](DecodeVideo* d, const char* mode, const uint8_t* header, uint32_t size) {
        return self(d)->openStream(mode, header, size);
    },
    [](DecodeVideo* d, const uint8_t* data, uint32_t size, const void*, int32_t) {
        return self(d)->inputData(data, size);
    },
    nullptr,
    nullptr,
    nullptr,
    [](DecodeVideo* d, int32_t volume) { return self(d)->setVolume(volume); },
    nullptr,
    [](DecodeVideo* d, const char* path) { return self(d)->captureImage(path); },
};

// Writes the lowest byte first whatever the machine's own order: 54 in four bytes becomes 54, 0,
// 0, 0.
void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

RenderDecoder::RenderDecoder(VideoFactory* factory) : DecodeVideo{&kDecoderOps}, factory_(factory) {}

// The output is borrowed, not owned, and is called at each draw, so it must stay alive until it is
// replaced or the decoder is destroyed. Null stops drawing while decoding and captures go on.
int32_t RenderDecoder::setVideoOut(VideoOut* out) {
    std::lock_guard lock(mutex_);
    out_ = out;
    return 0;
}

int32_t RenderDecoder::openStream(const char* mode, const uint8_t* header, uint32_t size) {
    std::lock_guard lock(mutex_);
    return openLocked(header, size) ? 0 : -1;
}

bool RenderDecoder::openLocked(const uint8_t* header, uint32_t size) {
    const auto head = camstream::parseUnit(header, size);
    if (!head || !camstream::tagIs(*head, "HEAD")) {
        CAM_ERR("OpenStream(): no stream header (%u bytes)", size);
        return false;
    }
    int format;
    if (head->codec == kCodecH264) {
        format = 0;
    } else if (head->codec == kCodecHevc) {
        format = 1;
    } else {
        CAM_ERR("OpenStream(): codec %u is neither H.264 nor HEVC", head->codec);
        return false;
    }
    // Built aside and swapped in only once open, so a failed header leaves the earlier decoder in
    // place.
    auto decoder = std::make_unique<mediabridge::Decoder>();
    if (!decoder->openVideo(false, format)) {
        CAM_ERR("OpenStream(): the decoder for codec %u did not open", head->codec);
        return false;
    }
    decoder_ = std::move(decoder);
    CAM_INFO("OpenStream(): codec %u, %ux%u", head->codec, head->width, head->height);
    return true;
}

int32_t RenderDecoder::inputData(const uint8_t* data, uint32_t size) {
    std::lock_guard lock(mutex_);
    const auto head = camstream::parseUnit(data, size);
    if (!head) return -1;
    // A header in mid-stream replaces the decoder, so a change of codec needs no call to
    // openStream.
    if (camstream::tagIs(*head, "HEAD")) return openLocked(data, size) ? 0 : -1;
    if (camstream::tagIs(*head, "A_FR")) return 0;  // no sound is played
    if (!camstream::tagIs(*head, "I_FR") && !camstream::tagIs(*head, "P_FR") && !camstream::tagIs(*head, "B_FR"))
        return -1;
    if (!decoder_) return -1;  // frames before the header show nothing
    mediabridge::DecodedPicture picture;
    const uint32_t payload = head->unitLength - CAM_UNIT_HEAD_BYTES;
    // A unit length smaller than the head would wrap around in the subtraction: 4 bytes short
    // gives 4294967292, which this test refuses, as it does sizes the int32_t cast cannot hold.
    if (payload > static_cast<uint32_t>(INT32_MAX)) return -1;
    decoder_->decodeVideo(data + CAM_UNIT_HEAD_BYTES, static_cast<int32_t>(payload), picture);
    // A unit that yields no usable picture still counts as accepted, and last_ keeps the one
    // before it.
    if (picture.width <= 0 || picture.height <= 0 || picture.width > kMaxSide || picture.height > kMaxSide) return 0;
    keepLocked(picture);
    drawLocked();
    return 0;
}

void RenderDecoder::keepLocked(const mediabridge::DecodedPicture& picture) {
    const auto format = static_cast<AVPixelFormat>(picture.pixelFormat);
    // The buffer is reused while size and format stay the same; a change in one of them needs a
    // new frame, because av_frame_get_buffer sizes the planes from these fields.
    if (!last_ || last_->width != picture.width || last_->height != picture.height || last_->format != format) {
        last_.reset(av_frame_alloc());
        if (!last_) return;
        last_->width = picture.width;
        last_->height = picture.height;
        last_->format = format;
        if (av_frame_get_buffer(last_.get(), 0) < 0) {
            // An empty last_ makes drawLocked and captureImage give up instead of reading a frame
            // without planes.
            last_.reset();
            return;
        }
    }
    const uint8_t* src[4] = {picture.planes[0], picture.planes[1], picture.planes[2], nullptr};
    const int srcStride[4] = {picture.lineSizes[0], picture.lineSizes[1], picture.lineSizes[2], 0};
    av_image_copy(last_->data, last_->linesize, src, srcStride, format, picture.width, picture.height);
}

void RenderDecoder::drawLocked() {
    const CamWindow window = out_ ? out_->ops->GetWnd(out_) : 0;
    if (window == 0 || !last_) return;
    if (target_.window() != window && !target_.attach(window)) return;
    int dw = 0, dh = 0;
    if (!target_.windowSize(&dw, &dh)) return;
    // sws_getCachedContext returns the same context or frees it and makes another, so ownership is
    // released to it first; keeping it here would free it twice.
    drawScaler_.reset(sws_getCachedContext(drawScaler_.release(), last_->width, last_->height,
                                           static_cast<AVPixelFormat>(last_->format), dw, dh, AV_PIX_FMT_BGRA,
                                           SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
    if (!drawScaler_) return;
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(target_.canvas(dw, dh)), nullptr, nullptr, nullptr};
    const int dstStride[4] = {dw * 4, 0, 0, 0};
    sws_scale(drawScaler_.get(), last_->data, last_->linesize, 0, last_->height, dst, dstStride);
    target_.putCanvas(dw, dh);
}

int32_t RenderDecoder::setVolume(int32_t volume) {
    std::lock_guard lock(mutex_);
    volume_ = volume;
    return 0;
}

int32_t RenderDecoder::captureImage(const char* path) {
    std::lock_guard lock(mutex_);
    if (!path || !*path || !last_) return -1;
    const int w = last_->width, h = last_->height;
    // Same size in and out, so only the pixel format changes; the capture has the picture's size,
    // not the window's.
    mediabridge::ScalerPtr scaler(sws_getContext(w, h, static_cast<AVPixelFormat>(last_->format), w, h,
                                                 AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr));
    if (!scaler) return -1;
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    uint8_t* dst[4] = {bgr.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {w * 3, 0, 0, 0};
    sws_scale(scaler.get(), last_->data, last_->linesize, 0, h, dst, dstStride);
    if (!writeBmp(path, bgr.data(), w, h)) {
        CAM_ERR("CaptureImage(): %s could not be written", path);
        return -1;
    }
    return 0;
}

bool writeBmp(const std::string& path, const uint8_t* bgr, int width, int height) {
    // BMP rows are padded to a multiple of four bytes: width 5 gives 15, rounded up to 16, so one
    // zero byte ends each row.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> file;
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    file.reserve(54 + imageBytes);
    file.push_back('B');
    file.push_back('M');
    putLe(file, 54 + imageBytes, 4);
    putLe(file, 0, 4);
    putLe(file, 54, 4);
    putLe(file, 40, 4);
    putLe(file, static_cast<uint32_t>(width), 4);
    putLe(file, static_cast<uint32_t>(height), 4);  // bottom-up rows
    putLe(file, 1, 2);
    putLe(file, 24, 2);
    putLe(file, 0, 4);
    putLe(file, imageBytes, 4);
    putLe(file, 2835, 4);
    putLe(file, 2835, 4);
    putLe(file, 0, 4);
    putLe(file, 0, 4);
    for (int row = height - 1; row >= 0; --row) {
        const uint8_t* p = bgr + static_cast<size_t>(row) * width * 3;
        file.insert(file.end(), p, p + static_cast<size_t>(width) * 3);
        file.resize(file.size() + (rowBytes - static_cast<uint32_t>(width) * 3), 0);
    }
    // Written beside and renamed, so a reader never sees half a picture.
    const std::string temporary = path + ".part";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // Buffered bytes may fail to reach the file until fclose, so its result counts as much as
    // fwrite's.
    const bool closed = std::fclose(out) == 0;
    std::error_code ec;
    if (written && closed) std::filesystem::rename(temporary, path, ec);
    if (!written || !closed || ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace camrender
