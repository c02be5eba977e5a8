#pragma once
// The case caller's command line, one argument of ';'-ended fields:
//   <host window>;<HTTP port>;<HTML folder>;<case folder>;
// (with the program path before them, when a caller passes the whole line).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace casecaller {

struct RCaseCallerCommandLine {
    // Non-zero: the host's window is told of heartbeats and calls; 0: nobody is.
    int64_t MessageWindowHandle = 0;
    uint16_t HTTPPort = 0;
    std::string HTMLPath;
    std::string CasePath;
    bool operator==(const RCaseCallerCommandLine&) const = default;
};

// nullopt unless all four fields end with their ';'. A handle that is not a
// decimal number gives 0, and so does a port that is none or lies outside 0..65535.
std::optional<RCaseCallerCommandLine> parseCaseCallerCommandLine(std::string_view line);

}  // namespace casecaller
