#pragma once
// What the host knows of each local capture input: its identity, its formats
// and the one it shows.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/capture/desktop_sharer_info.h"

struct RVideoFormatInfo {
    uint32_t Mod_u32 = 0;  // the device's pixel code
    int32_t Width_n32 = 0;
    int32_t Height_n32 = 0;
    int64_t Frame_n64 = 0;    // frame time in 100-ns units
    std::string Format_pc16;  // short name (video_subtypes.h), empty when unknown
};

struct RVideoInputInfo_Head {
    // Devices listed before this one under the same name: name and index find
    // the device again after its node number changed.
    int32_t Index_n32 = 0;
};

struct RVideoInputInfo {
    RVideoInputInfo_Head Head_r;
    std::u16string ID_pc16;    // 8 hexadecimal characters made from the name
    std::u16string Name_pc16;  // as the device calls itself
    std::vector<RVideoFormatInfo> Chain_Format;
    std::optional<size_t> DefaultFormat;  // index into Chain_Format; none: never shown

    const RVideoFormatInfo* DefaultFormat_pr() const {
        return DefaultFormat ? &Chain_Format[*DefaultFormat] : nullptr;
    }
};

// The largest format up to 1920 x 1080; at equal size a later uncompressed
// packed one (ARGB32, RGB32, RGB24, AYUV, UYVY, YUY2) of another kind wins.
std::optional<size_t> ChooseDefaultFormat(std::span<const RVideoFormatInfo> chain);
// The first 8 characters of the upper-case MD5 text of the name's bytes.
std::u16string InputIdentity(std::string_view nameUtf8);
// The source record of input number n, as consoles see it.
RDesktopSharer_Info MakeSourceRecord(const RVideoInputInfo& input, uint32_t n);
