/*
 * Cuts a ';'-separated text into a ROfficeCommandLine or refuses it with a reason. Fields are
 * taken from the left in a fixed order, so adding or skipping a read moves the meaning of those
 * after it. Caption, viewer id, both windows, file, language and suite must be there; the numbers
 * between file and language fall back to 0.
 */
#include "players/office/docplayer/office_command_line.h"

#include <charconv>

namespace docplayer {

namespace {

// Cuts the line field by field; a field is there only when its end mark is.
class Fields {
public:
    explicit Fields(std::string_view rest) : rest_(rest) {}
    std::optional<std::string_view> next(char end) {
        const auto at = rest_.find(end);
        // Without the end mark nothing is consumed. An empty field is still a field: "a;;" gives
        // "a", then "".
        if (at == std::string_view::npos) return std::nullopt;
        const auto field = rest_.substr(0, at);
        rest_.remove_prefix(at + 1);
        return field;
    }
    bool empty() const { return rest_.empty(); }

private:
    // A view into the caller's text, so results that are kept have to be copied.
    std::string_view rest_;
};

// Decimal with the field's default for text that is no number; a number that
// does not fit the field is no number either.
template <class T>
T decimalOr(std::optional<std::string_view> field, T fallback) {
    if (!field) return fallback;
    T v{};
    const auto* end = field->data() + field->size();
    const auto [ptr, ec] = std::from_chars(field->data(), end, v);
    // The whole field must be the number: "5x", "+5" and "" give the fallback, as does 300 for a
    // uint8_t or "-1" for an unsigned type.
    return ec == std::errc() && ptr == end ? v : fallback;
}

CommandLineResult refuse(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

CommandLineResult ProcessCommandLine(std::string_view commandLine) {
    const auto first = commandLine.find(';');
    if (first == std::string_view::npos) return refuse("no ';' in the command line");
    Fields f(commandLine.substr(first + 1));
    ROfficeCommandLine c;
    const auto caption = f.next(';');
    if (!caption) return refuse("no ';' after the caption");
    c.Caption_s16m = std::string(*caption);
    c.ViewerID_u64m = decimalOr<uint64_t>(f.next(';'), 0);
    // Text that is no number has become 0 and is refused here too.
    if (c.ViewerID_u64m == 0 || c.ViewerID_u64m == ~0ULL) return refuse("viewer id 0 or all ones");
    if (f.empty()) return refuse("nothing after the viewer id");
    c.PlayWindowHandle_u32m = decimalOr<uint64_t>(f.next(';'), 0);
    if (c.PlayWindowHandle_u32m == 0) return refuse("play window 0");
    if (f.empty()) return refuse("nothing after the play window");
    c.CoverWindowHandle_u32m = decimalOr<uint64_t>(f.next(';'), 0);
    if (c.CoverWindowHandle_u32m == 0) return refuse("cover window 0");
    const auto file = f.next(';');
    if (!file) return refuse("no ';' after the office file");
    c.OfficeFileName_s16m = std::string(*file);
    c.OfficeFileKind_u8m = decimalOr<uint8_t>(f.next(';'), 0);
    // Read as a signed 64-bit number, so "-1" also means true.
    c.ReadOnly_b8m = decimalOr<int64_t>(f.next(';'), 0) != 0;
    c.UserData_u32m = decimalOr<uint32_t>(f.next(';'), 0);
    const auto manual = f.next(';');
    // Unlike read-only, any text but "0" counts as true, even an empty field.
    c.ManualCreate_b8m = manual && *manual != "0";
    // Three commas, then ';': "0,0,640,480;" gives Width 640 and Height 480.
    c.Left = decimalOr<int32_t>(f.next(','), 0);
    c.Top = decimalOr<int32_t>(f.next(','), 0);
    c.Width = decimalOr<int32_t>(f.next(','), 0);
    c.Height = decimalOr<int32_t>(f.next(';'), 0);
    c.RegKind_u8m = decimalOr<uint8_t>(f.next(';'), 0);
    const auto language = f.next(';');
    if (!language) return refuse("no language field");
    c.LanguageID_u32m = decimalOr<uint32_t>(language, 0);
    const auto wps = f.next(';');
    if (!wps) return refuse("no suite field");
    // A capital Y alone sets the flag, and it needs its closing ';'.
    c.IsWPS_b8m = *wps == "Y";
    return {std::move(c), {}};
}

}  // namespace docplayer
