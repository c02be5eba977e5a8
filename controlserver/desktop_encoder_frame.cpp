#include "controlserver/desktop_encoder_frame.h"

#include "common/bytes.h"

namespace controlserver {

std::vector<uint8_t> encodedFrame(const REncodedFrameHead& head, std::span<const uint8_t> data) {
    std::vector<uint8_t> frame;
    frame.reserve(kEncodedFrameHeadSize + data.size());
    common::ByteWriter w(frame);
    w.u32(kEncodedFrameMagic);
    w.u8(head.FrameType_u8);
    w.u8(head.Count_u8);
    w.u8(head.EncodeKind_u8);
    w.u8(0);
    w.u16(head.PicWidth_u16);
    w.u16(head.PicHeight_u16);
    w.i32(static_cast<int32_t>(kEncodedFrameHeadSize + data.size()));
    w.bytes(data);
    return frame;
}

}  // namespace controlserver
