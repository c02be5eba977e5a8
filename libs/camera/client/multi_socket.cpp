#include "libs/camera/client/multi_socket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "libs/camera/util/logger.h"

namespace camclient {
namespace {
constexpr size_t kMaxAddresses = 21;
}

std::vector<LocalAddress> localAddresses() {
    std::vector<LocalAddress> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i && out.size() < kMaxAddresses; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK)) continue;
            LocalAddress a;
            a.address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
            if (ntohl(a.address.s_addr) >> 24 == 127) continue;
            // Linux sends 255.255.255.255 by the routing table, out of one adapter
            // whatever the binding: each address asks its own subnet instead.
            if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr)
                a.broadcast = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr;
            else
                a.broadcast.s_addr = htonl(INADDR_BROADCAST);
            out.push_back(a);
        }
        ::freeifaddrs(list);
    }
    if (out.empty()) {
        LocalAddress any;
        any.address.s_addr = htonl(INADDR_ANY);
        any.broadcast.s_addr = htonl(INADDR_BROADCAST);
        out.push_back(any);
    }
    return out;
}

bool CMultiSocket::open(const LocalAddress& local) {
    fd_.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd_) {
        CAM_ERR("建立Socket错误！");
        return false;
    }
    if (!common::net::setIntOption(fd_.get(), SOL_SOCKET, SO_REUSEADDR, 1))
        CAM_ERRCODE(errno, "地址复用失败[%d]", errno);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(kSearchPort);
    bound.sin_addr = local.address;
    if (::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
        CAM_ERRCODE(errno, "绑定本机端口失败[%d]", errno);
        fd_.reset();
        return false;
    }
    if (!common::net::setIntOption(fd_.get(), SOL_SOCKET, SO_BROADCAST, 1)) {
        CAM_ERRCODE(errno, "开启广播失败");
        fd_.reset();
        return false;
    }
    if (!common::net::setIntOption(fd_.get(), IPPROTO_IP, IP_MULTICAST_TTL, 8)) {
        CAM_ERRCODE(errno, "ttl失败[%d]", errno);
        fd_.reset();
        return false;
    }
    destination_ = {};
    destination_.sin_family = AF_INET;
    destination_.sin_port = htons(kSearchPort);
    destination_.sin_addr = local.broadcast;
    return true;
}

bool CMultiSocket::sendPacket(const void* data, size_t size) {
    if (!fd_) return false;
    const ssize_t sent = ::sendto(fd_.get(), data, size, MSG_DONTROUTE, reinterpret_cast<const sockaddr*>(&destination_),
                                  sizeof destination_);
    if (sent != static_cast<ssize_t>(size)) {
        CAM_ERRCODE(errno, "发送数据失败[%d]", errno);
        return false;
    }
    return true;
}

int CMultiSocket::receivePacket(void* buffer, size_t capacity, int timeoutMs, std::string* fromAddress,
                                uint16_t* fromPort) {
    if (!fd_) return kNotReady;
    pollfd p{fd_.get(), POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, timeoutMs <= 0 ? 50 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return kTimedOut;
    if (ready < 0 || !(p.revents & POLLIN)) return kNotReady;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(fd_.get(), buffer, capacity, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
        CAM_ERRCODE(errno, "接收数据失败[%d]", errno);
        return kReceiveFailed;
    }
    if (fromAddress) *fromAddress = common::net::addressText(from);
    if (fromPort) *fromPort = common::net::hostPort(from);
    return static_cast<int>(n);
}

}  // namespace camclient
