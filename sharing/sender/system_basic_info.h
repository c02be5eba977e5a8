#pragma once
// The sender's record of itself: its local id and its settings, kept as one
// fixed 328-byte record in "sc.ifm" beside the executable (no head). Made once
// at start; everything else reads the settings from it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/process.h"

namespace sender {

struct RLocalConfigInfo {
    uint16_t ShortCut_Key_u16 = 38;  // virtual key of the share hot key (Up); 65535: no key
    uint8_t ShortCut_CTRL_b8 = 0;
    uint8_t ShortCut_SHIFT_b8 = 0;
    uint8_t DefinitionFirst_b8 = 0;  // HEVC at 30 frames a second and higher ceilings
    uint8_t Idle_u8 = 0;
    uint16_t Idle_u16 = 0;
    std::array<char16_t, 32> Name_ac16{};       // NUL-terminated, at most 31 characters
    std::array<char16_t, 128> ServerIP_ac16{};  // typed-in receiver address, at most 127
    bool operator==(const RLocalConfigInfo&) const = default;
};

constexpr size_t kLocalConfigInfoSize = 328;
constexpr const char* kConfigFileName = "sc.ifm";

// The file's bytes, little-endian, field by field at their fixed offsets.
std::array<uint8_t, kLocalConfigInfoSize> encodeLocalConfigInfo(const RLocalConfigInfo& info);
RLocalConfigInfo decodeLocalConfigInfo(std::span<const uint8_t, kLocalConfigInfoSize> bytes);

class TSystemBasicInfo {
public:
    explicit TSystemBasicInfo(std::filesystem::path folder = platform::currentExecutableDir());

    // Defaults, then the file over them when it holds exactly one record; a file
    // of any other size cannot be a record of ours and is deleted.
    void Refresh();
    // The record becomes current and replaces the file; a failed write is
    // logged (false) and the record in memory stays.
    bool Save(const RLocalConfigInfo& LocalConfig_ri);

    uint64_t LocalID_u64p() const { return LocalID_u64m; }
    const RLocalConfigInfo& LocalConfigInfo_rp() const { return LocalConfigInfo_rm; }
    const std::filesystem::path& ConfigFile_s16p() const { return ConfigFile_s16m; }

private:
    uint64_t LocalID_u64m = 0;
    RLocalConfigInfo LocalConfigInfo_rm;
    std::filesystem::path ConfigFile_s16m;
};

}  // namespace sender
