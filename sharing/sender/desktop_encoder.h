#pragma once
// Turns each captured desktop picture into one compressed frame at the quality
// level the receiver asked for: four encoders, one per level, all opened at
// creation with fixed sizes, rates and ceilings; the picture is scaled to the
// chosen level's size. Runs on the capture thread.
//
//   TDesktopEncoder encoder(capturer, settings.LocalConfigInfo_rp());
//   encoder.OnPrevEncode = ...;     // which level, and whether at all
//   encoder.OnFrameEncoded = ...;   // each packet
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "media/capture/desktop_bitmap.h"
#include "sharing/sender/av_encoder.h"
#include "sharing/sender/desktop_capturer.h"
#include "sharing/sender/system_basic_info.h"

struct SwsContext;

namespace sender {

struct RPicSize {
    uint16_t Width_u16 = 0;
    uint16_t Height_u16 = 0;
    bool operator==(const RPicSize&) const = default;
};

struct EncodeLevel {
    int32_t longSide;  // 0: the desktop's own size, cut to multiples of 8
    int64_t ceiling;   // bit/s
    int64_t ceilingDefinitionFirst;
};
constexpr int kLevelCount = 4;
constexpr EncodeLevel kEncodeLevels[kLevelCount] = {
    {0, 1048576, 4194304},
    {720, 524288, 2097152},
    {480, 524288, 1048576},
    {240, 262144, 524288},
};

// The level's picture size for a W x H desktop; zeros outside 0-3.
RPicSize levelPicSize(int32_t level, int32_t width, int32_t height);

class TDesktopEncoder {
public:
    // Asked before each encode: whether, at which level, with a forced key frame.
    using FPrevEncode = std::function<void(bool& CanEncode_b8i, int8_t& StreamIndex_n8i, bool& ForceOutKeyFrame_b8i)>;
    using FFrameEncoded = std::function<void(TAVEncoder& Encoder_ti, const uint8_t* EncodeData_pu8i, int32_t Size_n32i,
                                             int32_t EncodeFormat_e32i, uint8_t FrameType_u8i, int8_t StreamIndex_n8i)>;

    // Sized from the capturer's work area, and hooked as its OnFrameCaptured_fm
    // (set before the capture starts: the hook runs on the capture thread).
    TDesktopEncoder(TDXGICapturer& capturer, const RLocalConfigInfo& settings);
    // The desktop's size as the capturer's area gives it.
    TDesktopEncoder(int32_t width, int32_t height, bool definitionFirst);
    ~TDesktopEncoder();
    TDesktopEncoder(const TDesktopEncoder&) = delete;
    TDesktopEncoder& operator=(const TDesktopEncoder&) = delete;

    RPicSize GetPicSize(int32_t Index_n32i) const;
    const TAVEncoder& encoder(int32_t level) const { return *AVEncoder_atm[size_t(level)]; }

    // Every tick is encoded, changed or not (the receiver paces on it).
    void DoFrameCaptured(const capture::RDesktopBitmap& desktop, bool Updated_b8i);

    FPrevEncode OnPrevEncode;
    FFrameEncoded OnFrameEncoded;

private:
    const capture::RDesktopBitmap* pictureFor(int level, const capture::RDesktopBitmap& desktop);

    std::mutex CS_tm;  // one capture thread encodes at a time
    std::array<RPicSize, kLevelCount> PicSize_arm{};
    std::array<std::unique_ptr<TAVEncoder>, kLevelCount> AVEncoder_atm;
    std::array<capture::RDesktopBitmap, kLevelCount> Bitmap_atm;  // scaled pictures, made on first use
    std::array<SwsContext*, kLevelCount> scalers_{};
    std::array<uint32_t, kLevelCount> FrameSize_au32m{};
};

}  // namespace sender
