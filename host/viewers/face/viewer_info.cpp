#include "host/viewers/face/viewer_info.h"

#include "common/base/message.h"

namespace viewers {

void writeWindowViwerInfo(common::ByteWriter& w, const RWindowViwerInfo& i) {
    w.u64(i.ParentID_u64);
    w.u64(i.ID_u64);
    w.u64(i.CycleTeamID_u64);
    w.i32(i.Index_n32);
    w.u8(i.Active_b8);
    w.u8(i.ManualCreate_b8);
    w.u8(i.ViewerState_u8);
    w.u8(i.Floating_b8);
    w.u8(i.Playing_b8);
    w.u8(0);  // editing
    w.u8(i.Cycling_b8);
    w.u8(i.PlayKind_Main_u8);
    w.u16(i.PlayKind_Sub_u16);
    w.u8(i.Sound_b8);
    w.u8(i.Volume_u8);
    writeCoordinateRect(w, i.FRect_Bounds_r);
    writeCoordinateRect(w, i.FRect_Split_r);
    w.i32(i.ZOrder_n32);
    w.u8(i.DevKind_u8);
    w.zeros(1 + 2 + 8);
}

std::optional<RWindowViwerInfo> readWindowViwerInfo(common::ByteReader& r) {
    RWindowViwerInfo i;
    i.ParentID_u64 = r.u64();
    i.ID_u64 = r.u64();
    i.CycleTeamID_u64 = r.u64();
    i.Index_n32 = r.i32();
    i.Active_b8 = r.u8() != 0;
    i.ManualCreate_b8 = r.u8() != 0;
    i.ViewerState_u8 = r.u8();
    i.Floating_b8 = r.u8() != 0;
    i.Playing_b8 = r.u8() != 0;
    i.Editing_b8 = r.u8() != 0;
    i.Cycling_b8 = r.u8() != 0;
    i.PlayKind_Main_u8 = r.u8();
    i.PlayKind_Sub_u16 = r.u16();
    i.Sound_b8 = r.u8() != 0;
    i.Volume_u8 = r.u8();
    const auto bounds = readCoordinateRect(r);
    const auto split = readCoordinateRect(r);
    i.ZOrder_n32 = r.i32();
    i.DevKind_u8 = r.u8();
    r.skip(1 + 2 + 8);
    if (r.failed() || !bounds || !split) return std::nullopt;
    i.FRect_Bounds_r = *bounds;
    i.FRect_Split_r = *split;
    return i;
}

std::vector<uint8_t> allViewerInfoMessage(const AllViewerInfo& all, bool includeHead, uint16_t receiver) {
    common::ByteWriter w;
    if (includeHead) {
        auto head = makeHead(kMainQuery, kSubAllViewerInfo, kComponentHost, receiver);
        head.Value_n16 = all.autoAlign ? 1 : 0;
        head.Value_n32 = static_cast<int32_t>(all.viewers.size());
        head.writeTo(w);
    }
    for (const ViewerInfoEntry& e : all.viewers) {
        writeWindowViwerInfo(w, e.info);
        writeCountedString(w, e.host);
    }
    if (includeHead) w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

std::vector<uint8_t> activeViewerNotice(int32_t index, uint64_t id, uint16_t receiver) {
    common::ByteWriter w;
    makeHead(kMainCommand, kSubActiveViewer, kComponentHost, receiver, kActiveViewerNoticeSize).writeTo(w);
    w.i32(index);
    w.u64(id);
    return w.take();
}

std::optional<AllViewerInfo> readAllViewerInfoMessage(std::span<const uint8_t> message) {
    common::ByteReader r(message);
    const auto head = RMessageHead_Head::read(r);
    if (!head || head->MainType_e8 != kMainQuery || head->SubType_e16 != kSubAllViewerInfo ||
        head->Head_r.Size_u32 != message.size() || head->Value_n32 < 0)
        return std::nullopt;
    constexpr size_t smallest = kWindowViwerInfoSize + 4;  // a record and an empty string
    if (static_cast<size_t>(head->Value_n32) > r.remaining() / smallest) return std::nullopt;
    AllViewerInfo all;
    all.autoAlign = head->Value_n16 != 0;
    for (int32_t n = 0; n < head->Value_n32; ++n) {
        auto info = readWindowViwerInfo(r);
        auto host = readCountedString(r);
        if (!info || !host) return std::nullopt;
        all.viewers.push_back({*info, std::move(*host)});
    }
    if (r.remaining() != 0) return std::nullopt;
    return all;
}

}  // namespace viewers
