// The CPU each helper program takes while it shows on a test wall (no
// compositor, so the window shape is cut) with the test playing the host:
// user + system time over the run, as a share of one core. Target: under 2 %.
//
//   helper_cpu_bench [seconds, default 60]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "common/config/host_names.h"
#include "common/net/udp_server.h"
#include "platform/process.h"
#include "testsupport/fake_peers.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"

namespace {

// utime + stime of the process in seconds, from /proc.
double cpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

double measure(const std::string& program, const std::string& commandLine, int seconds) {
    testsupport::ScratchDir dir;
    const auto copy = dir.path() / program;
    std::filesystem::copy_file(std::filesystem::path(WALL_STAGE_DIR) / "Bin/HApp" / program, copy);
    const auto child = platform::spawnProcess(copy, {commandLine}, dir.path());
    if (!child) return -1;
    std::this_thread::sleep_for(std::chrono::seconds(3));  // start-up is not what is measured
    const double before = cpuSeconds(child.pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double used = cpuSeconds(child.pid) - before;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    platform::endProcess(child.pid, std::chrono::seconds(3));
    return before < 0 ? -1 : 100.0 * used / wall;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) {
        std::fprintf(stderr, "no private network: %s\n", why.c_str());
        return 1;
    }
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) {
        std::fprintf(stderr, "no test wall: %s\n", wall.failure().c_str());
        return 1;
    }
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const testsupport::FakePeerRole role{kHostWindowCaption, kHostMutexName, testsupport::freeUdpPort()};
    testsupport::FakePeer host(role);
    TServerSocket_UDP port;  // takes the heartbeats and reports
    port.SetPort_u16p(36963);
    if (!host.ok() || !port.Open(false, "127.0.0.1")) {
        std::fprintf(stderr, "the host's names or port are taken\n");
        return 1;
    }
    const char* limit = "2147483646,2147483646;0,0,1920,1080;";
    const double clock = measure("digitalclock", std::string(";120;") + limit, seconds);
    const double weather = measure("weatherpanel", std::string(";北京;120;") + limit, seconds);
    std::printf("digitalclock: %.2f %% of a core over %d s shown\n", clock, seconds);
    std::printf("weatherpanel: %.2f %% of a core over %d s shown\n", weather, seconds);
    return clock < 0 || weather < 0 ? 1 : 0;
}
