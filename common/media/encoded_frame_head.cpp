#include "common/media/encoded_frame_head.h"

#include "common/base/bytes.h"

namespace csrv {

void REncodedFrameHead::writeTo(std::vector<uint8_t>& out) const {
    common::ByteWriter w(out);
    w.u32(Magic_u32);
    w.u8(FrameType_u8);
    w.u8(Count_u8);
    w.u8(EncodeKind_u8);
    w.u8(Spare_u8);
    w.u16(PicWidth_u16);
    w.u16(PicHeight_u16);
    w.i32(Size_n32);
}

std::optional<REncodedFrameHead> REncodedFrameHead::read(std::span<const uint8_t> data) {
    common::ByteReader r(data);
    REncodedFrameHead h;
    h.Magic_u32 = r.u32();
    h.FrameType_u8 = r.u8();
    h.Count_u8 = r.u8();
    h.EncodeKind_u8 = r.u8();
    h.Spare_u8 = r.u8();
    h.PicWidth_u16 = r.u16();
    h.PicHeight_u16 = r.u16();
    h.Size_n32 = r.i32();
    if (r.failed() || h.Magic_u32 != kFrameHeadMagic || h.Size_n32 < static_cast<int32_t>(kFrameHeadSize))
        return std::nullopt;
    return h;
}

}  // namespace csrv
