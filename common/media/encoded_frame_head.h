#pragma once
// The 16-byte head in front of every encoded wall picture on a preview stream.
// The control server writes it and the consoles read it, so it lives here and
// neither side needs the other's parts.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace csrv {

constexpr uint32_t kFrameHeadMagic = 0x4B575853;
constexpr size_t kFrameHeadSize = 16;
constexpr uint8_t kFrameTypeKey = 1;
constexpr uint8_t kFrameTypeOther = 50;
constexpr uint8_t kFrameTypeSkipped = 52;

struct REncodedFrameHead {
    uint32_t Magic_u32 = kFrameHeadMagic;
    uint8_t FrameType_u8 = kFrameTypeOther;
    uint8_t Count_u8 = 0;
    uint8_t EncodeKind_u8 = 0;  // 0 H.264, 1 HEVC
    uint8_t Spare_u8 = 0;
    uint16_t PicWidth_u16 = 0;
    uint16_t PicHeight_u16 = 0;
    int32_t Size_n32 = kFrameHeadSize;  // the head and the encoded bytes

    void writeTo(std::vector<uint8_t>& out) const;
    static std::optional<REncodedFrameHead> read(std::span<const uint8_t> data);
};

}  // namespace csrv
