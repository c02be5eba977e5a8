#include "platform/power.h"

#include <mutex>

#include "platform/log.h"
#include "platform/process.h"

namespace platform {
namespace {

const Log gLog("power");

class SystemPower : public PowerControl {
public:
    bool request(PowerAction action) override {
        const char* verb = action == PowerAction::Reboot ? "reboot" : "poweroff";
        gLog.warn("asking the system to %s", verb);
        const auto started = spawnProcess("systemctl", {verb});
        if (!started) gLog.error("systemctl %s could not be started", verb);
        return started.pid > 0;
    }
};

std::mutex gMutex;  // guards gControl
std::unique_ptr<PowerControl> gControl;

}  // namespace

PowerControl& powerControl() {
    std::lock_guard lock(gMutex);
    if (!gControl) gControl = std::make_unique<SystemPower>();
    return *gControl;
}

void setPowerControl(std::unique_ptr<PowerControl> control) {
    std::lock_guard lock(gMutex);
    gControl = std::move(control);
}

}  // namespace platform
