#pragma once
// The host's local basic settings (the whole of LBI.ifm) and its restart plan
// (the whole of System/Restart/Restart.ifm), field by field as they lie on disk.
// Neither file has a record-file head.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace common {

// The platform's hot-light colour (the Windows COLOR_HOTLIGHT default), the
// wall's colour until one is chosen. Colours are COLORREF values, red in the
// low byte: this is RGB(0, 102, 204).
constexpr int32_t kHotLightColor = 0x00CC6600;

constexpr uint16_t kConsolePort = 32123;  // the control server's console port

struct RModuleBasePara {
    uint64_t ID_u64 = 0;
    uint16_t Port_TCP_u16 = 0;
    uint16_t Port_UDP_u16 = 0;
    uint32_t LAN_u32 = 0;
    int64_t WAN_n64 = 0;
    std::u16string Host_ac16;      // at most 63 characters on disk
    std::u16string Name_ac16;      // at most 63 characters on disk
    std::string NetCardMac_ac8;    // at most 63 characters on disk

    static constexpr size_t kSize = 344;
    bool operator==(const RModuleBasePara&) const = default;
};

struct RLocalBasicInfo {
    uint8_t Cursor_Size_u8 = 0;  // 0 small, 1 medium, 2 large pointer
    uint8_t RestoreWorkState_b8 = 0;
    uint8_t ViewerMode_u8 = 0;   // 0 swap, 1 drag
    uint8_t Idle_u8 = 0;
    int32_t Idle_n32 = 0;
    int32_t ViewerColor_n32 = 0;
    int32_t WallColor_n32 = 0;
    RModuleBasePara Local_r;
    RModuleBasePara ConfigureCenter_Local_r;
    RModuleBasePara ConfigureCenter_Up_r;
    RModuleBasePara UserCenter_r;
    RModuleBasePara CloudCenter_r;

    static constexpr size_t kSize = 1736;
    std::vector<uint8_t> bytes() const;
    // nullopt unless data is exactly kSize bytes.
    static std::optional<RLocalBasicInfo> read(std::span<const uint8_t> data);
    bool operator==(const RLocalBasicInfo&) const = default;
};

struct RAutoRestartInfo {
    uint8_t Enabled_b8 = 0;
    uint8_t SplitDay_u8 = 30;     // days between restarts
    uint16_t Idle_u16 = 0;
    uint32_t RestartTime_u32 = 0; // time of day of the restart

    static constexpr size_t kSize = 8;
    std::vector<uint8_t> bytes() const;
    // nullopt unless data is exactly kSize bytes.
    static std::optional<RAutoRestartInfo> read(std::span<const uint8_t> data);
    bool operator==(const RAutoRestartInfo&) const = default;
};

}  // namespace common
