/*
 * Builds a two-ended test network from Linux network namespaces and the ip command. The calling
 * process first moves into a fresh namespace and makes a veth pair there; a program can then be
 * started in another namespace, which receives the end called v1. enterPrivateNetwork must have
 * succeeded before startInSecondNetwork, which takes v1 from the current namespace. Parent and
 * child meet by polling: the child's script waits for v1 to appear, while the parent moves it over
 * by pid and then probes from inside the child's namespace until a route exists.
 */
#include "testsupport/private_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/localid.h"
#include "platform/process.h"

namespace testsupport {
namespace {

// A new network namespace starts with its loopback down. The socket carries no traffic; it is only
// the handle the interface ioctls need.
bool loopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    // SIOCSIFFLAGS replaces the whole set, so the new flags are added to the ones just read.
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

// unshare moves only the calling thread, so call this before other threads start. There is no way
// back: after a later step fails, the process stays in the new namespace.
bool enterPrivateNetwork(std::string* why) {
    if (::unshare(CLONE_NEWNET) != 0) {
        if (why) *why = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
        return false;
    }
    if (!loopbackUp()) {
        if (why) *why = "loopback would not come up";
        return false;
    }
    // The order matters: the default route is refused while v0 is down, and && stops at the first
    // command that fails.
    const bool veth = run({"link", "add", "v0", "type", "veth", "peer", "name", "v1"}) &&
                      run({"addr", "add", "10.200.0.1/24", "brd", "+", "dev", "v0"}) &&
                      run({"link", "set", "v0", "up"}) && run({"link", "set", "v1", "up"}) &&
                      run({"route", "add", "default", "dev", "v0"});
    if (!veth && why) *why = "the veth pair could not be made";
    return veth;
}

// The pid returned stays valid for the program itself, because unshare, sh and the program replace
// one another by exec. The caller has to end that process.
int startInSecondNetwork(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDir, std::string* why) {
    // The child waits for v1 to be handed over, sets it up and becomes the program.
    const std::string script =
        "i=0; while ! ip link show v1 >/dev/null 2>&1; do i=$((i+1)); [ $i -gt 400 ] && exit 97; sleep 0.05; done; "
        "ip link set lo up && ip addr add 10.200.0.2/24 brd + dev v1 && ip link set v1 up && "
        "ip route add default dev v1 || exit 98; exec \"$0\" \"$@\"";
    // sh -c takes the word after the script as $0 and the rest as "$@", so the path and arguments
    // reach exec without any quoting.
    std::vector<std::string> line = {"--net", "--", "sh", "-c", script, program.string()};
    line.insert(line.end(), arguments.begin(), arguments.end());
    const auto started = platform::spawnProcess("unshare", line, workingDir);
    if (!started) {
        if (why) *why = "unshare did not start: " + std::string(std::strerror(started.error));
        return 0;
    }
    // Until the child has its namespace, moving v1 to it leaves v1 here.
    for (int i = 0; i < 400 && platform::adapterMacOf("v1"); ++i) {
        // The command's result is ignored; whether v1 has left this namespace decides.
        run({"link", "set", "v1", "netns", std::to_string(started.pid)});
        if (platform::adapterMacOf("v1")) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (platform::adapterMacOf("v1")) {
        platform::endProcess(started.pid, std::chrono::seconds(2));
        if (why) *why = "v1 could not be moved into the second namespace";
        return 0;
    }
    // Ready once the far end has its address and route.
    const auto reachesUs = [] {
        // Connecting a UDP socket sends no packet. It only looks up a route, and so fails while
        // the namespace has none to 10.200.0.1.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(9);
        to.sin_addr.s_addr = htonl(0x0AC80001);  // 10.200.0.1
        const bool routed = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        if (fd >= 0) ::close(fd);
        return routed;
    };
    for (int i = 0; i < 400; ++i) {
        bool ready = false;
        // runInNetworkOf joins its thread before returning, so ready can be read without a lock.
        // False means the namespace could not be entered, for instance because the script has
        // exited, and more polling would be pointless.
        if (!runInNetworkOf(started.pid, [&] { ready = reachesUs(); })) break;
        if (ready) return started.pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    platform::endProcess(started.pid, std::chrono::seconds(2));
    if (why) *why = "the second namespace did not come up";
    return 0;
}

// setns changes the calling thread alone, so a short-lived thread enters and the caller keeps its
// own namespace. The call blocks until what returns; an exception leaving what would terminate the
// process.
bool runInNetworkOf(int pid, const std::function<void()>& what, std::string* why) {
    bool entered = false;
    std::string failure;
    std::thread([&] {
        const std::string ns = "/proc/" + std::to_string(pid) + "/ns/net";
        const int fd = ::open(ns.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
            // The message is made before close, which may change errno.
            failure = ns + ": " + std::strerror(errno);
            if (fd >= 0) ::close(fd);
            return;
        }
        ::close(fd);
        entered = true;
        what();
    }).join();
    if (!entered && why) *why = failure;
    return entered;
}

}  // namespace testsupport
