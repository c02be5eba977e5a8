/*
 * Turns the sender's records into message bytes and back, field by field in a fixed order, so an
 * encoder and its decoder must change together. encodeQDMXInfo yields a bare record, while
 * encodeCastDesktop puts a head in front that decodeCastDesktopBody steps over without reading.
 * Both decoders refuse input that is too short and ignore bytes past the record.
 */
#include "sharing/sender/share_wire.h"

#include "common/base/bytes.h"

namespace sender {

RMessageHead_Head senderHead(uint8_t kind, uint8_t ack, uint8_t mainType, uint16_t subType, uint32_t size,
                             int32_t value) {
    RMessageHead_Head head = makeHead(mainType, subType, kComponentSharingSender, kComponentShareReceiver, size,
                                      kVersionServerAndPlayers);
    head.Head_r.Kind_u8 = kind;
    head.ACK_b8 = ack;
    head.Session_u16 = 0;
    head.Value_n32 = value;
    return head;
}

std::vector<uint8_t> encodeQDMXInfo(const RQDMXInfo& info) {
    std::vector<uint8_t> out;
    common::ByteWriter w(out);
    w.u64(info.ID_u64);
    w.u16(info.Port_Cmd_u16);
    // Six zero bytes follow the port, and the decoder skips the same six. The text therefore
    // starts at 8 + 2 + 6 = 16 and ends at 16 + 256 = 272.
    w.u16(0);
    w.u32(0);
    w.fixedAnsi(info.IP_s8.substr(0, kIpTextSize - 1), kIpTextSize);
    return out;
}

std::optional<RQDMXInfo> decodeQDMXInfo(std::span<const uint8_t> data) {
    if (data.size() < kQDMXInfoSize) return std::nullopt;
    common::ByteReader r(data);
    RQDMXInfo info;
    info.ID_u64 = r.u64();
    info.Port_Cmd_u16 = r.u16();
    r.skip(6);
    info.IP_s8 = r.fixedAnsi(kIpTextSize);
    if (r.failed()) return std::nullopt;
    return info;
}

std::vector<uint8_t> encodeCastDesktop(const RMessageHead_Head& head, const RCastDesktopInfo& info) {
    RMessageHead_Head h = head;
    // The size in the caller's head is overwritten, so the head agrees with what follows: 24 bytes
    // of head and 40 of body.
    h.Head_r.Size_u32 = kCastDesktopSize;
    std::vector<uint8_t> out;
    common::ByteWriter w(out);
    h.writeTo(w);
    w.u64(info.YKFC_ID_u64);
    w.u64(info.Sharer_ID_u64);
    w.u64(info.Viewer_ID_u64);
    w.u64(info.Context_u64);
    w.u16(info.Port_u16);
    w.u8(info.FrameRate_u8);
    // The default index -1 travels as 255 and the decoder's cast brings it back to -1.
    w.u8(static_cast<uint8_t>(info.StreamIndex_n8));
    w.u16(info.PicWidth_u16);
    w.u16(info.PicHeight_u16);
    return out;
}

std::optional<RCastDesktopInfo> decodeCastDesktopBody(std::span<const uint8_t> message) {
    // This test has to precede subspan, whose behaviour is undefined when the range runs past the
    // message.
    if (message.size() < kCastDesktopSize) return std::nullopt;
    common::ByteReader r(message.subspan(kMessageHeadSize, kCastDesktopSize - kMessageHeadSize));
    RCastDesktopInfo info;
    info.YKFC_ID_u64 = r.u64();
    info.Sharer_ID_u64 = r.u64();
    info.Viewer_ID_u64 = r.u64();
    info.Context_u64 = r.u64();
    info.Port_u16 = r.u16();
    info.FrameRate_u8 = r.u8();
    info.StreamIndex_n8 = static_cast<int8_t>(r.u8());
    info.PicWidth_u16 = r.u16();
    info.PicHeight_u16 = r.u16();
    if (r.failed()) return std::nullopt;
    return info;
}

}  // namespace sender
