#pragma once
// The RandR monitors of the X display in DISPLAY (not part of the platform
// interface).
#include <optional>
#include <string>
#include <vector>

#include "platform/screens.h"

namespace platform::detail {

struct RandRMonitors {
    enum class Outcome { NoDisplay, Failed, Read };
    Outcome outcome = Outcome::NoDisplay;
    std::string display;            // the display's name, for the log
    std::string failure;            // why, when Failed
    std::vector<Monitor> monitors;  // when Read
};

RandRMonitors readRandRMonitors();

}  // namespace platform::detail
