#include "console/multi/functions/function_records.h"

#include <limits>

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace console::functions {
namespace {

constexpr size_t kLongestText = std::numeric_limits<uint16_t>::max() - 1;

void writeText(common::ByteWriter& w, const std::string& text) {
    w.u16(static_cast<uint16_t>(text.size() + 1));
    w.bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    w.u8(0);
}

// A length of 0 is an absent text; the bytes end at the first NUL.
std::optional<std::string> readText(common::ByteReader& r) {
    const uint16_t length = r.u16();
    const auto bytes = r.bytes(length);
    if (r.failed()) return std::nullopt;
    std::string text(bytes.begin(), bytes.end());
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

void writeFunctionHead(common::ByteWriter& w, const RMulticonsole_FunctionInfo_Head& h) {
    w.u64(h.ID_u64);
    w.u64(h.GroupID_u64);
    w.u8(h.CommandKind_u8);
    w.u8(h.SendKind_u8);
    w.u16(h.SocketPort_u16);
    w.u32(h.Idle_u32);
    w.i32(h.BoundsRect_r.Left);
    w.i32(h.BoundsRect_r.Top);
    w.i32(h.BoundsRect_r.Right);
    w.i32(h.BoundsRect_r.Bottom);
    const auto& c = h.ButtonCorner_r;
    w.u8(c.XRadius_u8);
    w.u8(c.YRadius_u8);
    w.u16(c.Idle_u16);
    for (bool flag : {c.LeftTop_b8, c.RightTop_b8, c.LeftBottom_b8, c.RightBottom_b8}) w.u8(flag ? 1 : 0);
    w.u8(h.COM_r.Index_u8);
    w.u8(h.COM_r.Parity_u8);
    w.u8(h.COM_r.ByteSize_u8);
    w.u8(h.COM_r.StopBits_u8);
    w.u32(h.COM_r.Baudrate_u32);
    w.u32(h.CameraInfo_r.ID_u64);
    w.u16(h.CameraInfo_r.Channel_u16);
    w.u16(h.CameraInfo_r.Idle_u16);
}

RMulticonsole_FunctionInfo_Head readFunctionHead(common::ByteReader& r) {
    RMulticonsole_FunctionInfo_Head h;
    h.ID_u64 = r.u64();
    h.GroupID_u64 = r.u64();
    h.CommandKind_u8 = r.u8();
    h.SendKind_u8 = r.u8();
    h.SocketPort_u16 = r.u16();
    h.Idle_u32 = r.u32();
    h.BoundsRect_r = {r.i32(), r.i32(), r.i32(), r.i32()};
    auto& c = h.ButtonCorner_r;
    c.XRadius_u8 = r.u8();
    c.YRadius_u8 = r.u8();
    c.Idle_u16 = r.u16();
    c.LeftTop_b8 = r.u8() != 0;
    c.RightTop_b8 = r.u8() != 0;
    c.LeftBottom_b8 = r.u8() != 0;
    c.RightBottom_b8 = r.u8() != 0;
    h.COM_r.Index_u8 = r.u8();
    h.COM_r.Parity_u8 = r.u8();
    h.COM_r.ByteSize_u8 = r.u8();
    h.COM_r.StopBits_u8 = r.u8();
    h.COM_r.Baudrate_u32 = r.u32();
    h.CameraInfo_r.ID_u64 = r.u32();
    h.CameraInfo_r.Channel_u16 = r.u16();
    h.CameraInfo_r.Idle_u16 = r.u16();
    return h;
}

bool textsFit(const RMulticonsole_FunctionInfo& f) {
    for (const auto* t : {&f.Name_pc8, &f.SocketAddr_pc8, &f.ZRPW_Addr_pc8, &f.Command_pc8})
        if (t->size() > kLongestText) return false;
    return true;
}

PFunction readFunction(common::ByteReader& r) {
    auto f = std::make_shared<RMulticonsole_Function_Extend>();
    f->Info_r.Head_r = readFunctionHead(r);
    for (auto* text : {&f->Info_r.Name_pc8, &f->Info_r.SocketAddr_pc8, &f->Info_r.ZRPW_Addr_pc8,
                       &f->Info_r.Command_pc8}) {
        auto t = readText(r);
        if (!t) return nullptr;
        *text = std::move(*t);
    }
    return r.failed() ? nullptr : f;
}

PGroup readGroup(common::ByteReader& r) {
    auto g = std::make_shared<RMulticonsole_Group_Extend>();
    g->Info_r.Head_r.ID_u64 = r.u64();
    g->Info_r.Head_r.Index_n32 = r.i32();
    g->Info_r.Head_r.Idle_u32 = r.u32();
    auto name = readText(r);
    if (!name) return nullptr;
    g->Info_r.Name_pc8 = std::move(*name);
    const uint16_t count = r.u16();
    if (r.failed()) return nullptr;
    for (uint16_t i = 0; i < count; ++i) {
        auto f = readFunction(r);
        if (!f) return nullptr;
        g->List_Functions_t.push_back(std::move(f));
    }
    return g;
}

}  // namespace

std::optional<std::vector<uint8_t>> encodeFunctionFile(const GroupList& groups) {
    common::ByteWriter w;
    w.u32(kRecordFileMagic);
    w.u32(static_cast<uint32_t>(groups.size()));
    w.u32(0);  // the size, known at the end
    w.u32(0);
    for (const auto& g : groups) {
        if (!g || g->Info_r.Name_pc8.size() > kLongestText ||
            g->List_Functions_t.size() > std::numeric_limits<uint16_t>::max())
            return std::nullopt;
        w.u64(g->Info_r.Head_r.ID_u64);
        w.i32(g->Info_r.Head_r.Index_n32);
        w.u32(g->Info_r.Head_r.Idle_u32);
        writeText(w, g->Info_r.Name_pc8);
        w.u16(static_cast<uint16_t>(g->List_Functions_t.size()));
        for (const auto& f : g->List_Functions_t) {
            if (!f || !textsFit(f->Info_r)) return std::nullopt;
            writeFunctionHead(w, f->Info_r.Head_r);
            for (const auto* t : {&f->Info_r.Name_pc8, &f->Info_r.SocketAddr_pc8, &f->Info_r.ZRPW_Addr_pc8,
                                  &f->Info_r.Command_pc8})
                writeText(w, *t);
        }
    }
    w.patchU32(8, static_cast<uint32_t>(w.size()));
    return w.take();
}

std::optional<GroupList> decodeFunctionFile(std::span<const uint8_t> bytes) {
    common::ByteReader r(bytes);
    const uint32_t magic = r.u32();
    const uint32_t count = r.u32();
    const uint32_t size = r.u32();
    r.u32();
    if (r.failed() || magic != kRecordFileMagic || size != bytes.size()) return std::nullopt;
    // A group takes at least 20 bytes (an absent name): a count beyond that
    // cannot be true, and nothing is reserved for it.
    if (count > r.remaining() / 20) return std::nullopt;
    GroupList groups;
    for (uint32_t i = 0; i < count; ++i) {
        auto g = readGroup(r);
        if (!g) return std::nullopt;
        groups.push_back(std::move(g));
    }
    if (r.failed() || r.remaining() != 0) return std::nullopt;
    return groups;
}

}  // namespace console::functions
