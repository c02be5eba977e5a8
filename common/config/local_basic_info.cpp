#include "common/config/local_basic_info.h"

#include "common/base/bytes.h"

namespace common {
namespace {

constexpr size_t kModuleTextUnits = 64;

// One unit is kept for the NUL the readers of the file expect.
template <typename Text>
Text terminated(const Text& text) {
    return text.substr(0, kModuleTextUnits - 1);
}

void writeModule(ByteWriter& w, const RModuleBasePara& m) {
    w.u64(m.ID_u64);
    w.u16(m.Port_TCP_u16);
    w.u16(m.Port_UDP_u16);
    w.u32(m.LAN_u32);
    w.i64(m.WAN_n64);
    w.fixedUtf16(terminated(m.Host_ac16), kModuleTextUnits);
    w.fixedUtf16(terminated(m.Name_ac16), kModuleTextUnits);
    w.fixedAnsi(terminated(m.NetCardMac_ac8), kModuleTextUnits);
}

RModuleBasePara readModule(ByteReader& r) {
    RModuleBasePara m;
    m.ID_u64 = r.u64();
    m.Port_TCP_u16 = r.u16();
    m.Port_UDP_u16 = r.u16();
    m.LAN_u32 = r.u32();
    m.WAN_n64 = r.i64();
    m.Host_ac16 = terminated(r.fixedUtf16(kModuleTextUnits));
    m.Name_ac16 = terminated(r.fixedUtf16(kModuleTextUnits));
    m.NetCardMac_ac8 = terminated(r.fixedAnsi(kModuleTextUnits));
    return m;
}

}  // namespace

std::vector<uint8_t> RLocalBasicInfo::bytes() const {
    ByteWriter w;
    w.u8(Cursor_Size_u8);
    w.u8(RestoreWorkState_b8);
    w.u8(ViewerMode_u8);
    w.u8(Idle_u8);
    w.i32(Idle_n32);
    w.i32(ViewerColor_n32);
    w.i32(WallColor_n32);
    for (const auto* m : {&Local_r, &ConfigureCenter_Local_r, &ConfigureCenter_Up_r,
                          &UserCenter_r, &CloudCenter_r})
        writeModule(w, *m);
    return w.take();
}

std::optional<RLocalBasicInfo> RLocalBasicInfo::read(std::span<const uint8_t> data) {
    if (data.size() != kSize) return std::nullopt;
    ByteReader r{data};
    RLocalBasicInfo info;
    info.Cursor_Size_u8 = r.u8();
    info.RestoreWorkState_b8 = r.u8();
    info.ViewerMode_u8 = r.u8();
    info.Idle_u8 = r.u8();
    info.Idle_n32 = r.i32();
    info.ViewerColor_n32 = r.i32();
    info.WallColor_n32 = r.i32();
    for (auto* m : {&info.Local_r, &info.ConfigureCenter_Local_r, &info.ConfigureCenter_Up_r,
                    &info.UserCenter_r, &info.CloudCenter_r})
        *m = readModule(r);
    if (r.failed() || r.remaining() != 0) return std::nullopt;
    return info;
}

std::vector<uint8_t> RAutoRestartInfo::bytes() const {
    ByteWriter w;
    w.u8(Enabled_b8);
    w.u8(SplitDay_u8);
    w.u16(Idle_u16);
    w.u32(RestartTime_u32);
    return w.take();
}

std::optional<RAutoRestartInfo> RAutoRestartInfo::read(std::span<const uint8_t> data) {
    if (data.size() != kSize) return std::nullopt;
    ByteReader r{data};
    RAutoRestartInfo info;
    info.Enabled_b8 = r.u8();
    info.SplitDay_u8 = r.u8();
    info.Idle_u16 = r.u16();
    info.RestartTime_u32 = r.u32();
    if (r.failed()) return std::nullopt;
    return info;
}

}  // namespace common
