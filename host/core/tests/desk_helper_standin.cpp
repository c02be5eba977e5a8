// Stands in for the LED clock and the weather panel in the host's tests, by
// the name it is installed under (digitalclock or weatherpanel). Beside
// itself it writes <name>.args (one line per start: its command line),
// <name>.pid, and <name>.log (one line per datagram from the host:
// "sub type, size, Value_n16, Value_n32"). It heartbeats to the host from its
// own socket every 100 ms unless <name>.silent exists, ends on its close
// command and when the host's window is gone, as the real programs do; a
// file "end.<pid>" beside it makes it end by itself with exit code 3.
#include <filesystem>
#include <fstream>
#include <string>

#include "common/base/message.h"
#include "common/config/host_names.h"
#include "common/net/udp_client.h"
#include "platform/clock.h"
#include "platform/presence.h"
#include "platform/process.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path self = platform::currentExecutablePath();
    const std::string name = self.filename().string();
    const fs::path dir = self.parent_path();
    const bool clock = name == "digitalclock";
    const uint16_t component = clock ? kComponentLedClock : kComponentWeatherPanel;
    const uint16_t closeCommand = clock ? 1000 : 1050;
    std::ofstream(dir / (name + ".args"), std::ios::app) << (argc > 1 ? argv[1] : "") << "\n";
    std::ofstream(dir / (name + ".pid")) << platform::currentProcessId() << "\n";

    TClientSocket_UDP socket;
    const auto beat = makeHead(kMainForward, 6004, component, kComponentHost, kMessageHeadSize,
                               kVersionServerAndPlayers).bytes();
    uint64_t lastBeat = 0, lastCheck = 0;
    const fs::path endSign = dir / ("end." + std::to_string(platform::currentProcessId()));
    for (;;) {
        const uint64_t now = platform::GetTickCount64();
        if (fs::exists(endSign)) return 3;
        if (now - lastCheck > 500) {
            lastCheck = now;
            if (!platform::isWindowPresent(kHostWindowCaption)) return 0;
        }
        if (now - lastBeat >= 100 && !fs::exists(dir / (name + ".silent"))) {
            lastBeat = now;
            socket.SendBuffer("127.0.0.1", 36963, beat.data(), static_cast<int32_t>(beat.size()));
        }
        uint8_t buffer[2048];
        sockaddr_in from{};
        const int32_t n = socket.ReceiveBuffer(buffer, sizeof buffer, from, 20);
        if (n < static_cast<int32_t>(kMessageHeadSize)) continue;
        const auto head = RMessageHead_Head::read(std::span<const uint8_t>(buffer, size_t(n)));
        if (!head) continue;
        std::ofstream(dir / (name + ".log"), std::ios::app)
            << head->SubType_e16 << " " << n << " " << head->Value_n16 << " " << head->Value_n32 << "\n";
        if (head->SubType_e16 == closeCommand) return 0;
    }
}
