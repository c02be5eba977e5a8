/*
 * Turns each captured wall bitmap into encoded frames: it first scales every picture that needs
 * it, then encodes the main picture, the sub picture and the open ranges, all on the calling
 * thread under CS_tm. The main and sub encoders arrive from two short threads that the constructor
 * starts, while a third thread destroys closed ranges. Re-map and key frame requests only leave a
 * flag or a count, which a later frame consumes.
 */
#include "controlserver/preview/desktop_encoder.h"

#include "controlserver/preview/preview_frames.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace controlserver {
namespace {

const platform::Log& encoderLog() {
    static const platform::Log instance{"preview"};
    return instance;
}

}  // namespace

TDesktopEncoder::TDesktopEncoder(TSDKInterface_FFMPEG_API& media, common::TRect wall, Links links)
    : media_(media), links_(std::move(links)) {
    const auto mainSize = widePictureSize(wall.Width(), wall.Height(), kMainPictureLongSide);
    const auto subSize = widePictureSize(wall.Width(), wall.Height(), kSubPictureLongSide);
    // The sizes are captured by value because the constructor may return before the thread reads
    // them.
    createMain_ = std::thread([this, mainSize] {
        platform::nameCurrentThread("csrvencmain");
        createPicture(main_, mainSize);
    });
    createSub_ = std::thread([this, subSize] {
        platform::nameCurrentThread("csrvencsub");
        createPicture(sub_, subSize);
    });
    destroyer_ = std::thread([this] { destroyLoop(); });
}

TDesktopEncoder::~TDesktopEncoder() {
    // The creation threads must end first: one still running could store an encoder after the
    // closing below, and its handle would stay open.
    if (createMain_.joinable()) createMain_.join();
    if (createSub_.joinable()) createSub_.join();
    {
        std::lock_guard lock(CS_RangeClosed_tm);
        // Set under the lock, so the destroy thread either sees it before it waits or is woken by
        // the notify.
        stopping_ = true;
        closedChanged_.notify_all();
    }
    if (destroyer_.joinable()) destroyer_.join();
    {
        std::lock_guard lock(CS_Range_tm);
        List_RangeEncoder_tm.clear();
    }
    // Ranges still inside their destroy delay are released here; no lock is needed since the
    // destroy thread has ended.
    List_RangeEncoder_Closed_tm.clear();
    std::lock_guard lock(CS_tm);
    if (main_.encoder) closeEncoder(media_, *main_.encoder);
    if (sub_.encoder) closeEncoder(media_, *sub_.encoder);
}

void TDesktopEncoder::createPicture(Picture& picture, PictureSize size) {
    auto encoder = createEncoder(media_, kPreviewFps, size);
    if (!encoder) {
        encoderLog().warn("no preview encoder for %dx%d; that picture stays dark", size.width, size.height);
        return;
    }
    // Only the hand-over is locked. Opening the encoder happens before it, so frames are not held
    // up meanwhile.
    std::lock_guard lock(CS_tm);
    picture.encoder = encoder;
}

bool TDesktopEncoder::mainReady() const {
    std::lock_guard lock(CS_tm);
    return main_.encoder.has_value();
}

bool TDesktopEncoder::subReady() const {
    std::lock_guard lock(CS_tm);
    return sub_.encoder.has_value();
}

TDesktopEncoder::Stats TDesktopEncoder::stats() const {
    return {mainFrames_.load(), subFrames_.load(), rangeFrames_.load(), stretches_.load()};
}

// All three set the same flag, so any one of them makes the next round scale main, sub and ranges
// alike.
void TDesktopEncoder::StretchDesktopMap_Main() { restretch_ = true; }
void TDesktopEncoder::StretchDesktopMap_Sub() { restretch_ = true; }
void TDesktopEncoder::StretchRangeMap() { restretch_ = true; }

void TDesktopEncoder::HandleFrameCaptured(const RDesktopBitmap& desktop, bool updated, const common::TRect& wall) {
    // A copy of shared pointers: a range closed during this round stays alive until the round
    // ends, and CS_Range_tm is free again before CS_tm is taken.
    const auto ranges = openRanges();
    // Held until the last encode, so the links called below must not call mainReady or subReady,
    // which take the same non-recursive mutex.
    std::lock_guard lock(CS_tm);
    // Leaves before the re-map flag and the key frame count are consumed, so both wait for a round
    // that has a picture.
    if (!main_.encoder && !sub_.encoder && ranges.empty()) return;
    for (Picture* p : {&main_, &sub_})
        if (p->encoder && p->bitmap.empty()) p->bitmap.resize(p->encoder->Width_u16, p->encoder->Height_u16);
    const bool takeMain = links_.canSendMain && links_.canSendMain();
    const bool takeSub = links_.canSendSub && links_.canSendSub();
    // The exchange stands first so that the flag is cleared even when the frame is updated; the
    // other way round, it would survive and cause one more full scaling.
    const bool all = restretch_.exchange(false) || updated;
    stretchAll(desktop, wall, all, ranges);
    // Taken once for every picture of the round, so that a request arriving
    // meanwhile is not cleared before it had its effect.
    const bool forceKey = ForceOutKeyFrame_n32m.exchange(0) > 0;
    encodePicture(main_, takeMain, forceKey, links_.frameEncodedMain, mainFrames_);
    encodePicture(sub_, takeSub, forceKey, links_.frameEncodedSub, subFrames_);
    for (const auto& range : ranges) encodeRange(*range, forceKey);
}

void TDesktopEncoder::stretchAll(const RDesktopBitmap& desktop, const common::TRect& wall, bool all,
                                 const std::vector<RangePtr>& ranges) {
    const common::TRect whole{0, 0, desktop.Width, desktop.Height};
    bool any = false;
    bool mainNow = false;
    if (main_.encoder && (all || !main_.stretched)) {
        // stretched lasts across rounds, while mainNow tells of this round only. If just the sub
        // encoder came late on an unchanged desktop, mainNow is false and sub is scaled from the
        // desktop.
        main_.stretched = mainNow = main_.stretcher.stretch(desktop, whole, main_.bitmap);
        any |= mainNow;
    }
    if (sub_.encoder && (all || !sub_.stretched)) {
        // From the main picture when it is fresh: a tenth of the reading,
        // and the main picture is already an average of the wall.
        const common::TRect fromMain{0, 0, main_.bitmap.Width, main_.bitmap.Height};
        sub_.stretched = mainNow ? sub_.stretcher.stretch(main_.bitmap, fromMain, sub_.bitmap)
                                 : sub_.stretcher.stretch(desktop, whole, sub_.bitmap);
        any |= sub_.stretched;
    }
    for (const auto& range : ranges) {
        if (!all && range->Stretched_b8) continue;
        const auto& r = range->Request.Range_r;
        // Ranges are in desktop coordinates, the bitmap starts at the wall's corner: with
        // wall.Left -1920, a range from -1000 to 0 becomes 920 to 1920. Parts outside the bitmap
        // are clipped by stretch.
        const common::TRect inBitmap{r.Left - wall.Left, r.Top - wall.Top, r.Right - wall.Left, r.Bottom - wall.Top};
        range->Stretched_b8 = range->Stretcher.stretch(desktop, inBitmap, range->BitMap);
        any |= range->Stretched_b8;
    }
    if (any) ++stretches_;
}

void TDesktopEncoder::encodePicture(Picture& picture, bool take, bool forceKey, const Links::FrameEncoded& event,
                                    std::atomic<uint64_t>& counter) {
    // Without a successful stretch the bitmap holds no wall picture yet, so nothing is encoded
    // from it.
    if (!take || !picture.encoder || !picture.stretched || !event) return;
    const auto encoded = encodeBitmap(media_, *picture.encoder, picture.bitmap, forceKey);
    if (!encoded) return;
    ++counter;
    event(*picture.encoder, encoded->data.data(), picture.encoder->Width_u16, picture.encoder->Height_u16,
          encoded->key ? 1 : 0, static_cast<int32_t>(encoded->data.size()));
}

void TDesktopEncoder::encodeRange(RRangeEncoderInfo& range, bool forceKey) {
    if (range.Closed_b8m || !range.CanSend_b8p() || !range.Stretched_b8) return;
    // With forceKey set, the range's own request is not taken and stays for a later frame.
    const bool key = forceKey || range.takeKeyFrameRequest();
    const auto encoded = encodeBitmap(media_, range.Encoder, range.BitMap, key);
    if (!encoded) return;
    csrv::REncodedFrameHead head;
    head.FrameType_u8 = encoded->key ? csrv::kFrameTypeKey : csrv::kFrameTypeOther;
    // Advances only when a frame came out, so a failed encode leaves no gap in the count.
    head.Count_u8 = range.FrameCount_u8++;
    head.PicWidth_u16 = range.Encoder.Width_u16;
    head.PicHeight_u16 = range.Encoder.Height_u16;
    // The size includes the head: 1000 encoded bytes behind a 16-byte head give 1016.
    head.Size_n32 = static_cast<int32_t>(csrv::kFrameHeadSize + encoded->data.size());
    std::vector<uint8_t> frame;
    frame.reserve(csrv::kFrameHeadSize + encoded->data.size());
    head.writeTo(frame);
    // Copied because the encoder's buffer is valid only until its next call, while the queued
    // frame may be sent later.
    frame.insert(frame.end(), encoded->data.begin(), encoded->data.end());
    range.queueFrame(std::move(frame));
    ++rangeFrames_;
}

}  // namespace controlserver
