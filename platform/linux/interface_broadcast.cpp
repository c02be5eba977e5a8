#include "platform/interface_broadcast.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace platform {

std::optional<std::string> broadcastAddressOf(std::string_view localIpv4) {
    in_addr wanted{};
    if (::inet_pton(AF_INET, std::string(localIpv4).c_str(), &wanted) != 1) return std::nullopt;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> found;
    for (const ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_BROADCAST) ||
            !a->ifa_broadaddr)
            continue;
        const auto* own = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (own->sin_addr.s_addr != wanted.s_addr) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* brd = reinterpret_cast<const sockaddr_in*>(a->ifa_broadaddr);
        if (::inet_ntop(AF_INET, &brd->sin_addr, text, sizeof text)) found = text;
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace platform
