#pragma once
// Rebooting and switching off the PC. One interface for every caller, so tests
// put a recorder in place and never touch the machine.
#include <functional>
#include <memory>

namespace platform {

enum class PowerAction { Reboot, PowerOff };

class PowerControl {
public:
    virtual ~PowerControl() = default;
    // false when the request could not even be handed to the system.
    virtual bool request(PowerAction action) = 0;
};

// The process-wide power control: by default the system's (systemctl), or what
// a test installed.
PowerControl& powerControl();
// Replaces the process-wide control (tests); nullptr restores the system's.
void setPowerControl(std::unique_ptr<PowerControl> control);

}  // namespace platform
