#include "host/viewers/viewer/play_context.h"

namespace viewers {

void RPlayContext::reset() {
    Head_r.PlayKind_r.MainKind_u8 = kMainKindNone;
    Head_r.PlayKind_r.SubKind_u16 = 0;
    Head_r.Volume_u8 = 0;
    Head_r.Started_b8 = false;
    Head_r.DataTime_n64 = -1;
    Host_pc16.clear();
    UserName_pc16.clear();
    Password_pc16.clear();
}

void writePlayHead(common::ByteWriter& w, const RPlayHead& h) {
    w.u64(h.ID_u64);
    w.u8(h.PlayKind_r.DevKind_u8);
    w.u8(h.PlayKind_r.MainKind_u8);
    w.u16(h.PlayKind_r.SubKind_u16);
    w.u8(h.Started_b8);
    w.u8(h.Timeout_u8);
    w.u8(h.ReadOnly_b8);
    w.u8(h.Sound_b8);
    w.u8(h.Volume_u8);
    w.u8(h.HD_b8);
    w.u16(h.Channel_u16);
    w.u8(h.Idle_u8);
    w.u8(h.BakBool_b8);
    w.u16(h.BakValue_u16);
    w.i64(h.DataTime_n64);
}

void writePlayContext(common::ByteWriter& w, const RPlayContext& c) {
    writePlayHead(w, c.Head_r);
    w.zeros(kPlayContextSize - kPlayHeadSize);
}

std::optional<RPlayHead> readPlayHead(common::ByteReader& r) {
    RPlayHead h;
    h.ID_u64 = r.u64();
    h.PlayKind_r.DevKind_u8 = r.u8();
    h.PlayKind_r.MainKind_u8 = r.u8();
    h.PlayKind_r.SubKind_u16 = r.u16();
    h.Started_b8 = r.u8() != 0;
    h.Timeout_u8 = r.u8();
    h.ReadOnly_b8 = r.u8() != 0;
    h.Sound_b8 = r.u8() != 0;
    h.Volume_u8 = r.u8();
    h.HD_b8 = r.u8() != 0;
    h.Channel_u16 = r.u16();
    h.Idle_u8 = r.u8();
    h.BakBool_b8 = r.u8() != 0;
    h.BakValue_u16 = r.u16();
    h.DataTime_n64 = r.i64();
    if (r.failed()) return std::nullopt;
    return h;
}

}  // namespace viewers
