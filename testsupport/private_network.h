#pragma once
// Moves the calling test process into a network namespace of its own, with
// loopback up and a veth pair carrying a default route (so multicast reaches
// local sockets). The programs it then starts share it: fixed ports such as the
// host's 36963 or 32123 and the abstract presence names never meet another
// test's. Needs root; false (with the reason) otherwise.
#include <string>

namespace testsupport {

bool enterPrivateNetwork(std::string* why = nullptr);

}  // namespace testsupport
