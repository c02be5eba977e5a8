#include "platform/localid.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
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

// The first IPv4 address of the interface, taken from the address list.
std::optional<in_addr> ipv4Of(const ifaddrs* list, const std::string& name) {
    for (const ifaddrs* a = list; a; a = a->ifa_next)
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET && name == a->ifa_name)
            return reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
    return std::nullopt;
}

std::optional<std::string> interfaceHolding(const ifaddrs* list, in_addr address) {
    for (const ifaddrs* a = list; a; a = a->ifa_next)
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET &&
            reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr == address.s_addr)
            return std::string(a->ifa_name);
    return std::nullopt;
}

// The source address the kernel would give a datagram to the address; a
// connected UDP socket sends nothing.
std::optional<in_addr> sourceAddressFor(in_addr peer) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr = peer;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    const bool found = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    ::close(fd);
    if (!found) return std::nullopt;
    return local.sin_addr;
}

}  // namespace

std::vector<MacAddress> adapterMacs() {
    std::vector<MacAddress> macs;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return macs;
    for (const auto& interface : interfacesByIndex())
        if (const auto mac = addressOf(fd, interface.name); mac && !isZero(*mac)) macs.push_back(*mac);
    ::close(fd);
    return macs;
}

std::optional<MacAddress> firstAdapterMac() {
    const auto macs = adapterMacs();
    if (macs.empty()) return std::nullopt;
    return macs.front();
}

std::optional<MacAddress> adapterMacOf(const std::string& interface) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    auto mac = addressOf(fd, interface);
    ::close(fd);
    return mac;
}

std::optional<std::string> firstAdapterIPv4() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::optional<std::string> found;
    for (const auto& interface : fd < 0 ? std::vector<Interface>{} : interfacesByIndex()) {
        const auto mac = addressOf(fd, interface.name);
        const auto address = mac && !isZero(*mac) ? ipv4Of(list, interface.name) : std::nullopt;
        if (!address) continue;
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &*address, text, sizeof text)) found = text;
        break;
    }
    if (fd >= 0) ::close(fd);
    ::freeifaddrs(list);
    return found;
}

std::optional<MacAddress> macOfRouteTo(const std::string& ipv4) {
    in_addr peer{};
    if (::inet_pton(AF_INET, ipv4.c_str(), &peer) != 1) return std::nullopt;
    const auto source = sourceAddressFor(peer);
    if (!source) return std::nullopt;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    const auto name = interfaceHolding(list, *source);
    ::freeifaddrs(list);
    if (!name) return std::nullopt;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    auto mac = addressOf(fd, *name);
    ::close(fd);
    if (mac && isZero(*mac)) mac.reset();
    return mac;
}

std::optional<std::string> localAddressOfRouteTo(const std::string& ipv4) {
    in_addr peer{};
    if (::inet_pton(AF_INET, ipv4.c_str(), &peer) != 1) return std::nullopt;
    const auto source = sourceAddressFor(peer);
    if (!source) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &*source, text, sizeof text)) return std::nullopt;
    return std::string(text);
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
