#pragma once
// Waking a PC over the network: the broadcast address of the local adapter
// that shares a network with the PC, and the magic packet sent there.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common::net {

constexpr uint16_t kWakeOnLanPort = 10000;
constexpr size_t kMagicPacketSize = 102;

// The broadcast address of the adapter whose address and mask hold ip;
// empty when none does or ip is no IPv4 address.
std::string GetBroadcastAddr_ByVLAN(std::string_view ip);

// 6 bytes 0xFF, then the MAC 16 times; nullopt unless mac is six hex pairs
// (separated by '-' or ':', or not at all).
std::optional<std::array<uint8_t, kMagicPacketSize>> magicPacket(std::string_view mac);

// Sends the magic packet for mac to UDP 10000 at the broadcast address; false
// for a MAC that is no MAC, an address that is no address, or a failed send.
bool WakeonLan(std::string_view mac, const std::string& broadcast);

}  // namespace common::net
