#include "platform/net_adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

std::string ipv4Text(const sockaddr* address) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    if (!::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return {};
    return text;
}

// /proc/net/route belongs to the reader's network namespace; addresses are
// hexadecimal in network byte order as the kernel holds them.
std::string firstGatewayOf(const std::string& interface) {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // column names
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags;
        if (!(fields >> name >> destination >> gateway >> flags) || name != interface) continue;
        const unsigned long value = std::strtoul(gateway.c_str(), nullptr, 16);
        if (!(std::strtoul(flags.c_str(), nullptr, 16) & RTF_GATEWAY) || value == 0) continue;
        in_addr address{};
        address.s_addr = static_cast<in_addr_t>(value);
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &address, text, sizeof text)) return text;
    }
    return {};
}

}  // namespace

std::vector<NetAdapter> netAdapters() {
    std::vector<NetAdapter> adapters;
    if (struct if_nameindex* list = ::if_nameindex()) {
        for (const struct if_nameindex* i = list; i->if_index != 0; ++i)
            adapters.push_back({static_cast<int>(i->if_index), i->if_name, std::nullopt, {}, {}, {}});
        ::if_freenameindex(list);
    }
    std::sort(adapters.begin(), adapters.end(),
              [](const NetAdapter& a, const NetAdapter& b) { return a.index < b.index; });
    ifaddrs* addresses = nullptr;
    if (::getifaddrs(&addresses) != 0) addresses = nullptr;
    std::vector<NetAdapter> kept;
    for (auto& adapter : adapters) {
        bool loopback = false;
        for (const ifaddrs* a = addresses; a; a = a->ifa_next) {
            if (adapter.name != a->ifa_name) continue;
            loopback = loopback || (a->ifa_flags & IFF_LOOPBACK);
            if (adapter.ipv4.empty() && a->ifa_addr && a->ifa_addr->sa_family == AF_INET) {
                adapter.ipv4 = ipv4Text(a->ifa_addr);
                if (a->ifa_netmask) adapter.mask = ipv4Text(a->ifa_netmask);
            }
        }
        if (loopback) continue;
        adapter.mac = adapterMacOf(adapter.name);
        adapter.gateway = firstGatewayOf(adapter.name);
        kept.push_back(std::move(adapter));
    }
    if (addresses) ::freeifaddrs(addresses);
    return kept;
}

std::vector<std::string> localIPv4Addresses() {
    ifaddrs* addresses = nullptr;
    if (::getifaddrs(&addresses) != 0) return {};
    std::vector<std::string> found;
    for (const auto& adapter : netAdapters())
        for (const ifaddrs* a = addresses; a; a = a->ifa_next)
            if (adapter.name == a->ifa_name && a->ifa_addr && a->ifa_addr->sa_family == AF_INET)
                found.push_back(ipv4Text(a->ifa_addr));
    ::freeifaddrs(addresses);
    return found;
}

}  // namespace platform
