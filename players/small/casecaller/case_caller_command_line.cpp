#include "players/small/casecaller/case_caller_command_line.h"

#include <charconv>

namespace casecaller {
namespace {

std::optional<std::string_view> nextField(std::string_view& rest) {
    const size_t end = rest.find(';');
    if (end == std::string_view::npos) return std::nullopt;
    const auto field = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return field;
}

template <class T>
T decimalOrZero(std::string_view text) {
    T value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

}  // namespace

std::optional<RCaseCallerCommandLine> parseCaseCallerCommandLine(std::string_view line) {
    std::string_view rest = line;
    // The program path, when the whole line is given, ends with a blank before the fields.
    if (!rest.empty() && rest.front() == '"') {
        const size_t pathEnd = rest.find("\" ");
        if (pathEnd == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(pathEnd + 2);
    }
    std::string_view fields[4];
    for (auto& field : fields) {
        const auto next = nextField(rest);
        if (!next) return std::nullopt;
        field = *next;
    }
    return RCaseCallerCommandLine{decimalOrZero<int64_t>(fields[0]), decimalOrZero<uint16_t>(fields[1]),
                                  std::string(fields[2]), std::string(fields[3])};
}

}  // namespace casecaller
