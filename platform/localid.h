#pragma once
// The PC's identity as the system knows it: the MAC address of its first network
// adapter, and the 64-bit local id made from it that identifies hosts, consoles
// and sharing senders in discovery answers and logins.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using MacAddress = std::array<uint8_t, 6>;

// The first adapter is the first interface in interface-index order that is not
// a loopback and has an Ethernet-style (Ethernet, Wi-Fi, veth) address other than
// all zeros, as the Windows adapter list gave it first; nullopt when there is none.
std::optional<MacAddress> firstAdapterMac();
// Every such adapter's MAC in that order (the first is firstAdapterMac).
std::vector<MacAddress> adapterMacs();
// The Ethernet-style MAC of one interface (all zeros included); nullopt for a
// loopback, another kind of interface, or no such name.
std::optional<MacAddress> adapterMacOf(const std::string& interface);

// "AA-BB-CC-DD-EE-FF": upper-case hex pairs joined by '-', the form the system
// stored in its records.
std::string macText(const MacAddress& mac);
// macText of the first adapter; nullopt when there is none.
std::optional<std::string> firstAdapterMacText();

// The IPv4 text of the first adapter that has one, in the order above; the
// address a loopback peer stands for. nullopt when no adapter has one.
std::optional<std::string> firstAdapterIPv4();
// The MAC of the adapter that carries traffic to an IPv4 address: the one
// that holds the local address the routing table picks for it. nullopt for a
// loopback route, an adapter without a MAC, or text that is no address.
std::optional<MacAddress> macOfRouteTo(const std::string& ipv4);
// The local IPv4 text the routing table picks to reach an IPv4 address (the
// address a peer there sees us by); nullopt for text that is no address or no
// route. A loopback peer gives the loopback address.
std::optional<std::string> localAddressOfRouteTo(const std::string& ipv4);

// The local id holds the address bytes low byte first (byte k of the id is byte
// k of the address, the two top bytes 0), as the sharing programs make theirs,
// so one PC has one id in every program: 00-11-22-33-44-55 gives 0x554433221100.
uint64_t localIdFromMac(const MacAddress& mac);
// localIdFromMac of the first adapter; 0 when there is none.
uint64_t localId();

}  // namespace platform
