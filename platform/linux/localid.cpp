#include "platform/localid.h"

#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {
namespace {

struct Interface {
    unsigned index;
    std::string name;
};

std::vector<Interface> interfacesByIndex() {
    std::vector<Interface> out;
    if (struct if_nameindex* list = ::if_nameindex()) {
        for (const struct if_nameindex* i = list; i->if_index != 0; ++i)
            out.push_back({i->if_index, i->if_name});
        ::if_freenameindex(list);
    }
    std::sort(out.begin(), out.end(),
              [](const Interface& a, const Interface& b) { return a.index < b.index; });
    return out;
}

// The socket calls answer for this process's network namespace; sysfs shows the
// namespace it was mounted in, which in a container or test namespace is another.
std::optional<MacAddress> addressOf(int fd, const std::string& name) {
    ifreq request{};
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0 || (request.ifr_flags & IFF_LOOPBACK))
        return std::nullopt;
    if (::ioctl(fd, SIOCGIFHWADDR, &request) != 0) return std::nullopt;
    const auto family = request.ifr_hwaddr.sa_family;
    if (family != ARPHRD_ETHER && family != ARPHRD_IEEE802) return std::nullopt;
    MacAddress mac{};
    std::memcpy(mac.data(), request.ifr_hwaddr.sa_data, mac.size());
    return mac;
}

bool isZero(const MacAddress& mac) {
    return std::all_of(mac.begin(), mac.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

std::optional<MacAddress> firstAdapterMac() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::optional<MacAddress> found;
    for (const auto& interface : interfacesByIndex()) {
        found = addressOf(fd, interface.name);
        if (found && !isZero(*found)) break;
        found.reset();
    }
    ::close(fd);
    return found;
}

std::string macText(const MacAddress& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

std::optional<std::string> firstAdapterMacText() {
    const auto mac = firstAdapterMac();
    if (!mac) return std::nullopt;
    return macText(*mac);
}

uint64_t localIdFromMac(const MacAddress& mac) {
    uint64_t id = 0;
    for (size_t k = 0; k < mac.size(); ++k) id |= static_cast<uint64_t>(mac[k]) << (8 * k);
    return id;
}

uint64_t localId() {
    const auto mac = firstAdapterMac();
    return mac ? localIdFromMac(*mac) : 0;
}

}  // namespace platform
