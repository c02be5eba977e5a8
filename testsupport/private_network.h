#pragma once
// Moves the calling test process into a network namespace of its own, with
// loopback up and a veth pair carrying a default route (so multicast reaches
// local sockets). The programs it then starts share it: fixed ports such as the
// host's 36963 or 32123 and the abstract presence names never meet another
// test's. Needs root; false (with the reason) otherwise.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

bool enterPrivateNetwork(std::string* why = nullptr);

// After enterPrivateNetwork: starts a program in a second namespace that holds
// the veth pair's other end (v1 as 10.200.0.2/24, with loopback and a default
// route), so what this namespace sends to a group reaches it over the link,
// as from another PC; loop-back off never reaches a peer in one's own
// namespace. The program's pid, or 0 (with the reason).
int startInSecondNetwork(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDir, std::string* why = nullptr);

// Runs what on a thread that entered the network namespace of pid: sockets
// made there belong to that namespace for their whole life.
bool runInNetworkOf(int pid, const std::function<void()>& what, std::string* why = nullptr);

}  // namespace testsupport
