#pragma once
// The 16-byte head before every encoded frame of a preview or remote-view
// stream: u32 magic, u8 frame type (1 key, 50 other), u8 counter (wraps
// after 255), u8 encode kind (0 H.264, 1 HEVC), u8 0, u16 width, u16 height,
// i32 size of head and data.
#include <cstdint>
#include <span>
#include <vector>

namespace controlserver {

constexpr uint32_t kEncodedFrameMagic = 0x4B575853;
constexpr size_t kEncodedFrameHeadSize = 16;
constexpr uint8_t kFrameTypeKey = 1;
constexpr uint8_t kFrameTypeOther = 50;
constexpr uint8_t kEncodeKindH264 = 0;

struct REncodedFrameHead {
    uint8_t FrameType_u8 = kFrameTypeOther;
    uint8_t Count_u8 = 0;
    uint8_t EncodeKind_u8 = kEncodeKindH264;
    uint16_t PicWidth_u16 = 0;
    uint16_t PicHeight_u16 = 0;
};

// Head and data in one buffer, as it goes on the connection.
std::vector<uint8_t> encodedFrame(const REncodedFrameHead& head, std::span<const uint8_t> data);

}  // namespace controlserver
