/*
 * Compresses captured pictures with one of four encoders that are opened up front, so switching
 * level needs no reopening. For each picture DoFrameCaptured asks OnPrevEncode for a level, gets
 * the picture in that level's size from pictureFor and passes the packet to OnFrameEncoded.
 * Picture sizes are fixed at construction from the desktop's size; a desktop that later changes is
 * scaled to the same sizes.
 */
#include "sharing/sender/desktop_encoder.h"

#include "media/binding/bound_libraries.h"
#include "platform/log.h"
#include "players/media/engine/ffmpeg_calls.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace sender {
namespace {

const platform::Log& encoderLog() {
    static const platform::Log instance{"sender"};
    return instance;
}

// Rounds up to a multiple of 16: 405 becomes 416, and 416 stays.
constexpr int32_t raise16(int32_t v) { return (v + 15) / 16 * 16; }

bool scalerBound() {
    const auto& s = binding::boundLibraries().swScale;
    // Checked on the first call only; the answer holds for the rest of the process.
    static const bool bound = mediaengine::allBound(
        "sender level scaler", {reinterpret_cast<const void*>(s.sws_getCachedContext_fm),
                                reinterpret_cast<const void*>(s.sws_scale_fm),
                                reinterpret_cast<const void*>(s.sws_freeContext_fm)});
    return bound;
}

}  // namespace

RPicSize levelPicSize(int32_t level, int32_t width, int32_t height) {
    if (level < 0 || level >= kLevelCount || width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return {};
    // At level 1 a 1920x1080 desktop gives 720 * 1080 / 1920 = 405, raised to 720x416; turned to
    // 1080x1920 it gives 416x720. Level 0 rounds down instead: 1366x768 becomes 1360x768.
    const int32_t longSide = kEncodeLevels[level].longSide;
    if (longSide == 0) return {uint16_t(width / 8 * 8), uint16_t(height / 8 * 8)};
    // A square desktop counts as portrait.
    if (width > height) return {uint16_t(longSide), uint16_t(raise16(int32_t(int64_t(longSide) * height / width)))};
    return {uint16_t(raise16(int32_t(int64_t(longSide) * width / height))), uint16_t(longSide)};
}

TDesktopEncoder::TDesktopEncoder(TDXGICapturer& capturer, const RLocalConfigInfo& settings)
    : TDesktopEncoder(capturer.WorkArea_rp().Width(), capturer.WorkArea_rp().Height(),
                      settings.DefinitionFirst_b8 != 0) {
    // The hook keeps a plain pointer to this encoder, which therefore has to outlive the
    // capturer's last frame.
    capturer.OnFrameCaptured_fm = [this](const capture::RDesktopBitmap& desktop, bool updated, const common::TRect&) {
        DoFrameCaptured(desktop, updated);
    };
}

TDesktopEncoder::TDesktopEncoder(int32_t width, int32_t height, bool definitionFirst) {
    const int32_t fps = definitionFirst ? 30 : 15;
    for (int level = 0; level < kLevelCount; ++level) {
        PicSize_arm[level] = levelPicSize(level, width, height);
        auto& e = AVEncoder_atm[level] = std::make_unique<TAVEncoder>();
        e->setVideo_Width_n32p(PicSize_arm[level].Width_u16);
        e->setVideo_Height_n32p(PicSize_arm[level].Height_u16);
        e->setVideo_PixelFormat_e32p(kPixelFormatBgra);
        e->setVideo_EncodeFormat_e32p(definitionFirst ? kCodecHevc : kCodecH264);
        e->setVideo_Quality_n32p(0);
        e->setVideo_ZeroLatency_b8p(true);
        e->setVideo_FPS_n32p(fps);
        // Counted in frames: 30 at 15 fps, 60 at 30 fps, so two seconds either way.
        e->setVideo_IFrameInterval_n32p(2 * fps);
        e->setVideo_BitrateCeiling_n64p(definitionFirst ? kEncodeLevels[level].ceilingDefinitionFirst
                                                        : kEncodeLevels[level].ceiling);
        e->setVideo_BitrateFix_n64p(0);
        e->setVideo_UseHW_b8p(false);
        // A failed open is not fatal: the encoder stays in its slot, and DoFrameCaptured finds it
        // unopened and returns.
        if (!e->Open_Video())
            encoderLog().error("level %d encoder of %ux%u does not open; that level sends nothing", level,
                               PicSize_arm[level].Width_u16, PicSize_arm[level].Height_u16);
    }
}

TDesktopEncoder::~TDesktopEncoder() {
    for (SwsContext* s : scalers_)
        if (s) binding::boundLibraries().swScale.sws_freeContext_fm(s);
}

RPicSize TDesktopEncoder::GetPicSize(int32_t Index_n32i) const {
    return Index_n32i >= 0 && Index_n32i < kLevelCount ? PicSize_arm[size_t(Index_n32i)] : RPicSize{};
}

// The desktop itself at the level's size, else its scaled copy; nullptr when
// the scale cannot be made.
const capture::RDesktopBitmap* TDesktopEncoder::pictureFor(int level, const capture::RDesktopBitmap& desktop) {
    const RPicSize size = PicSize_arm[size_t(level)];
    if (desktop.Width == size.Width_u16 && desktop.Height == size.Height_u16) return &desktop;
    if (desktop.empty() || !scalerBound()) return nullptr;
    auto& target = Bitmap_atm[size_t(level)];
    if (target.empty()) target.resize(size.Width_u16, size.Height_u16);
    // Cached: the desktop may change its size when its monitor does.
    const auto& s = binding::boundLibraries().swScale;
    SwsContext*& scaler = scalers_[size_t(level)];
    // Returns the old context when the sizes still match, else frees it and makes another, so the
    // result has to replace the stored pointer.
    scaler = s.sws_getCachedContext_fm(scaler, desktop.Width, desktop.Height, AV_PIX_FMT_BGRA, target.Width,
                                       target.Height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return nullptr;
    const uint8_t* from[4] = {desktop.Pixels.data()};
    const int fromStride[4] = {int(desktop.stride())};
    uint8_t* to[4] = {target.Pixels.data()};
    const int toStride[4] = {int(target.stride())};
    s.sws_scale_fm(scaler, from, fromStride, 0, desktop.Height, to, toStride);
    return &target;
}

void TDesktopEncoder::DoFrameCaptured(const capture::RDesktopBitmap& desktop, bool Updated_b8i) {
    if (!OnPrevEncode) return;
    // A hook that sets nothing gets nothing encoded, as these defaults fail the check below.
    bool canEncode = false, forceKey = false;
    int8_t level = -1;
    OnPrevEncode(canEncode, level, forceKey);
    if (!canEncode || level < 0 || level >= kLevelCount) return;
    // Held through OnFrameEncoded as well, so that handler must not call back into
    // DoFrameCaptured: the mutex is not recursive. OnPrevEncode runs before it is taken.
    std::lock_guard lock(CS_tm);
    TAVEncoder& e = *AVEncoder_atm[size_t(level)];
    if (!e.Video_Opened_b8p()) return;
    const capture::RDesktopBitmap* picture = pictureFor(level, desktop);
    if (!picture) return;
    uint32_t& frameSize = FrameSize_au32m[size_t(level)];
    // Worked out once per level, 720 * 416 * 4 = 1198080 bytes for example; the minimum below
    // keeps the length within the picture's own bytes.
    if (frameSize == 0) frameSize = uint32_t(PicSize_arm[size_t(level)].Width_u16) * PicSize_arm[size_t(level)].Height_u16 * 4;
    const uint8_t* data = nullptr;
    int32_t length = 0, frameType = 0;
    e.Encode_Video(picture->Pixels.data(), int32_t(std::min<size_t>(frameSize, picture->byteSize())), nullptr, 0,
                   nullptr, 0, forceKey, data, length, frameType);
    if (data && length > 0 && OnFrameEncoded)
        OnFrameEncoded(e, data, length, e.Video_EncodeFormat_e32p(), uint8_t(frameType), level);
}

}  // namespace sender
