#include "host/core/devices/screen_power.h"

#include <array>

#include "host/core/devices/tcom_controler.h"
#include "platform/log.h"

namespace {

struct ScreenCommand {
    const char* name;
    std::array<uint8_t, 6> bytes;
};
constexpr ScreenCommand kPowerOn{"on", {0xC6, 0x11, 0xFF, 0x10, 0x01, 0xBB}};
constexpr ScreenCommand kPowerOff{"off", {0xC6, 0x11, 0xFF, 0x10, 0x00, 0xBB}};

// The screens' controller listens at 9600 baud, 8 data bits, no parity, one
// stop bit, and needs a moment before the port closes under it.
constexpr uint32_t kBaudrate = 9600;
constexpr uint8_t kParityNone = 0;
constexpr uint8_t kByteSize = 8;
constexpr uint8_t kOneStopBit = 0;
constexpr uint32_t kSettleMs = 50;

ScreenPowerResult send(TCOMControler& controler, int32_t port, const ScreenCommand& command) {
    if (port < 0) return ScreenPowerResult::NoPort;
    static const platform::Log log{"screen"};
    const int32_t written = port < TCOMControler::kPortCount
                                ? controler.WriteData(static_cast<uint8_t>(port), kBaudrate,
                                                      kParityNone, kByteSize, kOneStopBit,
                                                      command.bytes, kSettleMs)
                                : -1;
    if (written == static_cast<int32_t>(command.bytes.size())) return ScreenPowerResult::Sent;
    log.warn("screens %s: serial port %d took %d of %zu bytes", command.name, port, written,
             command.bytes.size());
    return ScreenPowerResult::Failed;
}

}  // namespace

ScreenPowerResult Startup_Screen(TCOMControler& controler, int32_t COM_Screen_n32i) {
    return send(controler, COM_Screen_n32i, kPowerOn);
}

ScreenPowerResult Shutdown_Screen(TCOMControler& controler, int32_t COM_Screen_n32i) {
    return send(controler, COM_Screen_n32i, kPowerOff);
}
