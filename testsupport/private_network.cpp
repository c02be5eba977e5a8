#include "testsupport/private_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/process.h"

namespace testsupport {
namespace {

bool loopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

bool run(const std::vector<std::string>& arguments) {
    const auto started = platform::spawnProcess("ip", arguments);
    return started && platform::waitForChildExit(started.pid, std::chrono::seconds(10)) == 0;
}

}  // namespace

bool enterPrivateNetwork(std::string* why) {
    if (::unshare(CLONE_NEWNET) != 0) {
        if (why) *why = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
        return false;
    }
    if (!loopbackUp()) {
        if (why) *why = "loopback would not come up";
        return false;
    }
    const bool veth = run({"link", "add", "v0", "type", "veth", "peer", "name", "v1"}) &&
                      run({"addr", "add", "10.200.0.1/24", "brd", "+", "dev", "v0"}) &&
                      run({"link", "set", "v0", "up"}) && run({"link", "set", "v1", "up"}) &&
                      run({"route", "add", "default", "dev", "v0"});
    if (!veth && why) *why = "the veth pair could not be made";
    return veth;
}

}  // namespace testsupport
