#pragma once
// The operator's work area on the wall, kept in System/LSI/Lsi.ifm: a 20-byte
// record, little-endian, with no file head.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "host/viewers/geometry/rect.h"

namespace viewers {

struct RLimitShowInfo {
    bool LimitShow_b8 = false;
    TRect LimitRect_r;
    bool operator==(const RLimitShowInfo&) const = default;
};

constexpr size_t kLimitShowInfoSize = 20;

// The flag is written as 1, the three padding bytes as 0.
std::array<uint8_t, kLimitShowInfoSize> encodeLimitShowInfo(const RLimitShowInfo& info);
// Any non-zero flag byte counts as on; padding is ignored. Fewer than 20 bytes
// give nullopt: a cut rectangle would place the work area anywhere.
std::optional<RLimitShowInfo> decodeLimitShowInfo(std::span<const uint8_t> bytes);

// <executable folder>/System/LSI/Lsi.ifm
std::filesystem::path limitShowInfoPath(const std::filesystem::path& exeDir);

// nullopt when the file is missing, unreadable or short (logged, but for missing).
std::optional<RLimitShowInfo> readLimitShowInfo(const std::filesystem::path& file);
// Creates the folder when it is missing; false when the file could not be written.
bool writeLimitShowInfo(const std::filesystem::path& file, const RLimitShowInfo& info);

}  // namespace viewers
