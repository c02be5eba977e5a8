#pragma once
// The wall preview encoder: scales each captured wall picture into a main
// picture and a sub picture for the consoles' preview streams and into one
// picture per remote-viewed range, and encodes them as H.264 through the
// media library. Main and sub frames go to the loginer manager through the
// links; range frames go, with their 16-byte heads, to the connection that
// asked for the range.
//
// Everything that touches the bitmaps runs on the capture thread in
// HandleFrameCaptured, scaling included (libswscale needs no window thread).
// The re-map operations of the main form's stretch timer therefore only ask
// the next frame to scale everything again.
//
//   TDesktopEncoder encoder(media, geometry.LimitRect_rp(), links);
//   capturer.OnFrameCaptured_fm = [&](auto& bitmap, bool updated, auto& wall) {
//       encoder.HandleFrameCaptured(bitmap, updated, wall); };
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/base/rect.h"
#include "controlserver/preview/desktop_capturer_bitmap.h"
#include "controlserver/preview/desktop_encoder_record.h"
#include "controlserver/preview/desktop_encoder_stretch.h"
#include "controlserver/preview/range_encoder.h"
#include "controlserver/start/sdk_interface.h"

namespace controlserver {

class TDesktopEncoder {
public:
    // What the encoder needs of its neighbours; an unwired link counts as
    // "no" (no console takes the stream, the capture does not start).
    struct Links {
        // TThread_LoginerManager::CanSendVideo_Main / _Sub.
        std::function<bool()> canSendMain;
        std::function<bool()> canSendSub;
        // TThread_LoginerManager::HandleFrameEncoded_Main / _Sub: the data is
        // the encoder's until the next encode; frameType 1 key, 0 other.
        using FrameEncoded = std::function<void(const REncoderInfo& encoder, const uint8_t* data, uint16_t width,
                                                uint16_t height, int32_t frameType, int32_t length)>;
        FrameEncoded frameEncodedMain;
        FrameEncoded frameEncodedSub;
        // TDXGICapturer::StartCapture.
        std::function<bool(uint8_t fps)> startCapture;
    };
    struct Stats {
        uint64_t mainFrames = 0;
        uint64_t subFrames = 0;
        uint64_t rangeFrames = 0;
        uint64_t stretches = 0;  // rounds that scaled the wall anew
    };

    // Creates the main and sub encoders for the wall's size, each on a short
    // thread of its own; until they are ready their pictures are skipped.
    TDesktopEncoder(TSDKInterface_FFMPEG_API& media, common::TRect wall, Links links);
    // Ends the creation threads and the destroy thread, then closes every encoder.
    ~TDesktopEncoder();
    TDesktopEncoder(const TDesktopEncoder&) = delete;
    TDesktopEncoder& operator=(const TDesktopEncoder&) = delete;

    // The capturer's event, on the capture thread. wall: the desktop rectangle
    // that the bitmap shows.
    void HandleFrameCaptured(const RDesktopBitmap& desktop, bool updated, const common::TRect& wall);

    void StretchDesktopMap_Main();
    void StretchDesktopMap_Sub();
    void StretchRangeMap();

    // The next main, sub and range pictures are key frames.
    void ForceOutKeyFrame() { ForceOutKeyFrame_n32m.fetch_add(1); }

    // A new remote view; its id (never 0), or 0 when refused (inactive
    // connection, empty range, no encoder, no capture). The range's
    // connection gets the grant before its first frame: the caller answers
    // only refusals.
    uint64_t Create_RangeEncoder(RRangeRequest request);
    // Closes the range of that id (the console server's disconnect); false when unknown.
    bool Close_RangeEncoder(uint64_t rangeId);
    // The same for a console's own request: only the owning login closes it.
    bool Close_RangeEncoder(uint64_t rangeId, uint64_t loginId);
    int GetRangeEncoderCount_n32p() const;

    // Whether the main and the sub encoder are ready.
    bool mainReady() const;
    bool subReady() const;
    Stats stats() const;

private:
    struct Picture {
        std::optional<REncoderInfo> encoder;
        RDesktopBitmap bitmap;
        BitmapStretcher stretcher;
        bool stretched = false;  // an encoder that came late still needs its first picture
    };
    using RangePtr = std::shared_ptr<RRangeEncoderInfo>;

    void createPicture(Picture& picture, PictureSize size);
    void encodePicture(Picture& picture, bool take, bool forceKey, const Links::FrameEncoded& event,
                       std::atomic<uint64_t>& counter);
    void encodeRange(RRangeEncoderInfo& range, bool forceKey);
    void stretchAll(const RDesktopBitmap& desktop, const common::TRect& wall, bool all,
                    const std::vector<RangePtr>& ranges);
    std::vector<RangePtr> openRanges() const;
    RangePtr takeRange(uint64_t rangeId, std::optional<uint64_t> owner);
    bool closeRange(uint64_t rangeId, std::optional<uint64_t> owner);
    uint64_t newRangeId() const;
    void destroyLoop();

    TSDKInterface_FFMPEG_API& media_;
    const Links links_;

    mutable std::mutex CS_tm;  // guards which encoders of main_ and sub_ exist
    Picture main_;
    Picture sub_;
    std::atomic<bool> restretch_{true};
    std::atomic<int32_t> ForceOutKeyFrame_n32m{0};

    mutable std::mutex CS_Range_tm;  // guards List_RangeEncoder_tm
    std::vector<RangePtr> List_RangeEncoder_tm;
    mutable std::mutex CS_RangeClosed_tm;  // guards List_RangeEncoder_Closed_tm and stopping_
    std::condition_variable closedChanged_;
    std::vector<RangePtr> List_RangeEncoder_Closed_tm;
    bool stopping_ = false;

    std::atomic<uint64_t> mainFrames_{0}, subFrames_{0}, rangeFrames_{0}, stretches_{0};
    std::thread createMain_, createSub_, destroyer_;
};

}  // namespace controlserver
