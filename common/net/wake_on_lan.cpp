#include "common/net/wake_on_lan.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "common/net/socket_util.h"
#include "platform/net_adapters.h"

namespace common::net {
namespace {

std::optional<uint32_t> ipv4(std::string_view text) {
    const auto address = makeAddress(text, 0);
    if (!address) return std::nullopt;
    return ntohl(address->sin_addr.s_addr);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string GetBroadcastAddr_ByVLAN(std::string_view ip) {
    const auto host = ipv4(ip);
    if (!host) return {};
    for (const auto& adapter : platform::netAdapters()) {
        const auto own = ipv4(adapter.ipv4);
        const auto mask = ipv4(adapter.mask);
        if (!own || !mask || (*own & *mask) != (*host & *mask)) continue;
        in_addr broadcast{htonl(*own | ~*mask)};
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &broadcast, text, sizeof text);
        return text;
    }
    return {};
}

std::optional<std::array<uint8_t, kMagicPacketSize>> magicPacket(std::string_view mac) {
    std::array<uint8_t, 6> bytes{};
    size_t count = 0;
    for (size_t i = 0; i < mac.size();) {
        if (count == bytes.size()) return std::nullopt;
        if (i + 1 >= mac.size()) return std::nullopt;
        const int high = hexDigit(mac[i]), low = hexDigit(mac[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[count++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
        if (i < mac.size() && count < bytes.size() && (mac[i] == '-' || mac[i] == ':')) ++i;
    }
    if (count != bytes.size()) return std::nullopt;
    std::array<uint8_t, kMagicPacketSize> packet{};
    for (size_t i = 0; i < 6; ++i) packet[i] = 0xFF;
    for (size_t r = 0; r < 16; ++r)
        for (size_t i = 0; i < 6; ++i) packet[6 + 6 * r + i] = bytes[i];
    return packet;
}

bool WakeonLan(std::string_view mac, const std::string& broadcast) {
    const auto packet = magicPacket(mac);
    const auto to = makeAddress(broadcast, kWakeOnLanPort);
    if (!packet || !to) return false;
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd || !setIntOption(fd.get(), SOL_SOCKET, SO_BROADCAST, 1)) return false;
    const ssize_t sent = ::sendto(fd.get(), packet->data(), packet->size(), 0, reinterpret_cast<const sockaddr*>(&*to),
                                  sizeof *to);
    return sent == static_cast<ssize_t>(packet->size());
}

}  // namespace common::net
