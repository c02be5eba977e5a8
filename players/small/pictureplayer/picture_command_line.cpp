#include "players/small/pictureplayer/picture_command_line.h"

#include "common/base/command_fields.h"

namespace pictureplayer {

std::optional<RPictureCommandLine> parsePictureCommandLine(std::string_view line) {
    const auto fields = common::closedFields<5>(line);
    if (!fields) return std::nullopt;
    const auto& f = *fields;
    RPictureCommandLine parsed{std::string(f[0]), common::decimalOrZero<uint32_t>(f[1]), std::string(f[2]),
                               common::decimalOrZero<uint64_t>(f[3]), common::decimalOrZero<uint32_t>(f[4])};
    if (parsed.viewerWindow == 0) return std::nullopt;
    return parsed;
}

}  // namespace pictureplayer
