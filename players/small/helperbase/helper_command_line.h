#pragma once
// The helpers' command line as the host writes it:
//   [";<city>"] ";<opacity>;<X>,<Y>;<L>,<T>,<R>,<B>;"
// Everything before the first ';' (the program path, if the caller passes it)
// is ignored. Each field must end with its own separator.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/rect.h"

namespace helper {

// A coordinate at or above this means "not set": the helper places itself.
constexpr int32_t kPositionNotSet = 0x7FFFFFFE;

struct HelperArgs {
    std::string city;  // UTF-8; only with a city field
    uint8_t opacity = 255;
    common::TPoint position{kPositionNotSet, kPositionNotSet};
    common::TRect limit;
};

enum class ECityField { Without, With };

// The fields as the launcher passes them: the arguments after the program,
// joined by blanks (a city with a blank may arrive split).
std::string commandLineOf(int argc, char** argv);

// nullopt when a field or separator is missing or a number of the position or
// the limit is not a 32-bit decimal integer (2147483647 is refused too). An
// opacity that is not a number gives 255; a number keeps its low byte.
std::optional<HelperArgs> parseHelperCommandLine(std::string_view line, ECityField city);

// Where the window goes: a set position pulled back inside the limit's right
// and bottom edges, else the default place (desktop right - width - 16,
// desktop top + defaultTop).
common::TPoint placeHelperWindow(common::TPoint position, const common::TRect& limit, int32_t width,
                                 int32_t height, const common::TRect& desktop, int32_t defaultTop);

}  // namespace helper
