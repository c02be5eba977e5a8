/*
 * Cuts the line into four closed fields, reads the first two as numbers and gives nullopt when the
 * cut fails.
 */
#include "players/small/casecaller/case_caller_command_line.h"

#include "common/base/command_fields.h"

namespace casecaller {

std::optional<RCaseCallerCommandLine> parseCaseCallerCommandLine(std::string_view line) {
    const auto fields = common::closedFields<4>(line);
    if (!fields) return std::nullopt;
    const auto& f = *fields;
    // The folders are copied, so the result does not depend on the line's storage.
    return RCaseCallerCommandLine{common::decimalOrZero<int64_t>(f[0]), common::decimalOrZero<uint16_t>(f[1]),
                                  std::string(f[2]), std::string(f[3])};
}

}  // namespace casecaller
