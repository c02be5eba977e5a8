#pragma once
// The PC's network adapters as the programs list them to the operator and pick
// their addresses from: every interface but loopback, in interface-index order
// (the order the local id's first adapter comes from).
#include <optional>
#include <string>
#include <vector>

#include "platform/localid.h"

namespace platform {

struct NetAdapter {
    int index = 0;
    std::string name;
    std::optional<MacAddress> mac;  // Ethernet-style interfaces only
    std::string ipv4;               // first IPv4 address; empty when it has none
    std::string mask;               // of that address
    std::string gateway;            // first gateway of its routes; empty when none
};

std::vector<NetAdapter> netAdapters();
// Every IPv4 address of the adapters above, in their order.
std::vector<std::string> localIPv4Addresses();

}  // namespace platform
