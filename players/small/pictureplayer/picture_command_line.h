#pragma once
// What the host tells a picture player on its command line:
//   "<program path>" <caption>;<viewer window>;<picture file>;<viewer id>;<user value>;
// The host hands the whole line over as one argument.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pictureplayer {

struct RPictureCommandLine {
    std::string caption;          // the form's caption, by which the host finds the player
    uint32_t viewerWindow = 0;    // X window id to show the picture in; 1: no viewer, no heartbeat
    std::string imageFile;
    uint64_t viewerId = 0;
    uint32_t userData = 0;        // echoed in every heartbeat

    bool operator==(const RPictureCommandLine&) const = default;
};

// nullopt when a field's ';' is missing or the window is 0. Unreadable numbers
// read as 0. A line without the leading quoted program path starts with the caption.
std::optional<RPictureCommandLine> parsePictureCommandLine(std::string_view line);

}  // namespace pictureplayer
