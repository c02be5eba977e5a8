/*
 * Helpers for local video inputs that keep no state: one picks a starting format, one derives a
 * short ID from a name, and one turns an input into a sharer record.
 */
#include "host/core/capture/video_input_info.h"

#include <charconv>

#include "host/core/capture/video_subtypes.h"
#include "platform/digest.h"
#include "platform/text.h"

// Picks the largest area within 1920x1080, or nothing if no format fits. On equal areas the
// earlier one stays, unless the later has a preferred and different subtype.
std::optional<size_t> ChooseDefaultFormat(std::span<const RVideoFormatInfo> chain) {
    std::optional<size_t> choice;
    auto area = [&](size_t i) { return uint64_t(uint32_t(chain[i].Width_n32)) * uint32_t(chain[i].Height_n32); };
    for (size_t i = 0; i < chain.size(); ++i) {
        const RVideoFormatInfo& f = chain[i];
        if (f.Width_n32 > 1920 || f.Height_n32 > 1080) continue;
        if (!choice || area(i) > area(*choice) ||
            (area(i) == area(*choice) && IsPreferredSubtype(f.Format_pc16) &&
             f.Format_pc16 != chain[*choice].Format_pc16))
            choice = i;
    }
    return choice;
}

std::u16string InputIdentity(std::string_view nameUtf8) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(nameUtf8.data());
    // Eight hex digits are 32 bits, so MakeSourceRecord can read the ID back into a uint32_t.
    return platform::toUtf16(platform::md5HexUpper({bytes, nameUtf8.size()}).substr(0, 8));
}

RDesktopSharer_Info MakeSourceRecord(const RVideoInputInfo& input, uint32_t n) {
    RDesktopSharer_Info r;
    const std::string id = platform::toUtf8(input.ID_pc16);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value, 16);
    // The whole ID must parse as hex: "0000001F" gives 31, while "1G", an empty ID or one too
    // large for 32 bits falls back to n.
    r.Head_r.ID_u64 = error == std::errc{} && end == id.data() + id.size() && !id.empty() ? value : n;
    r.Head_r.Developer_u8 = kLocalCaptureInputDeveloper;
    r.Head_r.DtIP_u32 = n;
    r.ID_pc16 = input.ID_pc16;
    r.Name_pc16 = input.Name_pc16;
    r.Alias_pc16 = input.Name_pc16;
    return r;
}
