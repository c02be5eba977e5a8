// Who holds a name: the kernel lists abstract Unix sockets with their inode in
// /proc/net/unix (for the reader's network namespace), and each process's
// descriptors link to "socket:[inode]".
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/presence_socket.h"
#include "platform/presence.h"

namespace platform {
namespace {

std::optional<unsigned long> inodeOfAbstractName(const std::string& address) {
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);  // column titles
    const std::string wanted = "@" + address;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, refs, protocol, flags, type, state, inode, path;
        if (!(fields >> slot >> refs >> protocol >> flags >> type >> state >> inode >> path)) continue;
        if (path == wanted) return std::strtoul(inode.c_str(), nullptr, 10);
    }
    return std::nullopt;
}

bool processHoldsSocket(const std::string& pidDir, const std::string& link) {
    DIR* fds = ::opendir((pidDir + "/fd").c_str());
    if (!fds) return false;
    bool found = false;
    while (dirent* e = ::readdir(fds)) {
        char target[64] = {};
        const std::string path = pidDir + "/fd/" + e->d_name;
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n > 0 && link == std::string(target, static_cast<size_t>(n))) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

}  // namespace

std::optional<int> windowOwnerPid(std::string_view caption) {
    const auto inode = inodeOfAbstractName(presence_detail::windowAddress(caption));
    if (!inode) return std::nullopt;
    const std::string link = "socket:[" + std::to_string(*inode) + "]";
    DIR* proc = ::opendir("/proc");
    if (!proc) return std::nullopt;
    std::optional<int> owner;
    while (dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (*end != '\0' || pid <= 0) continue;
        if (processHoldsSocket(std::string("/proc/") + e->d_name, link)) {
            owner = static_cast<int>(pid);
            break;
        }
    }
    ::closedir(proc);
    return owner;
}

}  // namespace platform
