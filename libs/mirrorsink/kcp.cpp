#include "libs/mirrorsink/kcp.h"

namespace mirrorsink {
KcpLink::KcpLink(int user, Output output) : user_(user), output_(std::move(output)) {}
bool KcpLink::input(const uint8_t*, int) { return false; }
void KcpLink::update(uint32_t) {}
bool KcpLink::receive(std::vector<uint8_t>&, size_t) { return false; }
bool KcpLink::send(const uint8_t*, int) { return false; }
}  // namespace mirrorsink
