#include "platform/session_bus.h"

#include <cstdlib>

namespace platform {

void shutOutSessionBus() {
    // "disabled:" is the bus library's own address for "no bus": nothing is
    // connected and nothing launched.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // An accessibility bus named directly would be connected all the same.
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    ::unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
}

}  // namespace platform
