// The serving side: echoes every system message it gets, on UDP (to the reply
// port the caller names in Value_n32, fragmented when large), on TCP (framed by
// the head's size, resynchronising on the sign), and answers multicast beacons
// with its two ports.
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "common/base/message.h"
#include "common/net/multicast_socket.h"
#include "common/net/tcp_server.h"
#include "common/net/udp_client.h"
#include "common/net/udp_server.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "tools/socketdemo/demo.h"

namespace socketdemo {
namespace {

const platform::Log gLog("socketdemo");
volatile std::sig_atomic_t gStop = 0;

std::vector<uint8_t> echoOf(const RMessageHead_Head& head, const uint8_t* data, size_t size) {
    std::vector<uint8_t> reply(data, data + size);
    auto h = makeReply(head, head.SubType_e16, kComponentHost, static_cast<uint32_t>(size));
    common::ByteWriter w;
    h.writeTo(w);
    std::copy(w.data().begin(), w.data().end(), reply.begin());
    return reply;
}

// Whole messages out of one connection's byte stream.
class StreamFramer {
public:
    template <class OnMessage>
    void feed(const uint8_t* data, size_t size, OnMessage onMessage) {
        pending_.insert(pending_.end(), data, data + size);
        for (;;) {
            while (pending_.size() >= 2 && (pending_[0] | (pending_[1] << 8)) != kMessageSign)
                pending_.erase(pending_.begin());  // resynchronise on the sign
            const auto head = RMessageHead_Head::read(pending_);
            if (!head) return;
            if (head->Head_r.Size_u32 < kMessageHeadSize) {
                pending_.erase(pending_.begin());
                continue;
            }
            if (pending_.size() < head->Head_r.Size_u32) return;
            onMessage(*head, pending_.data(), head->Head_r.Size_u32);
            pending_.erase(pending_.begin(), pending_.begin() + head->Head_r.Size_u32);
        }
    }

private:
    std::vector<uint8_t> pending_;
};

struct Server {
    TServerSocket_UDP udp;
    TClientSocket_UDP sender;
    TMulticastSocket_UDP beacon;
    TServerSocket_TCP tcp;
    std::mutex mutex;  // guards framers
    std::map<TConnector_TCP*, StreamFramer> framers;
};

void wireUdp(Server& s) {
    s.udp.OnRead_fm = [&s](uint32_t, uint8_t* data, uint32_t size, sockaddr_in& peer) {
        const auto head = RMessageHead_Head::read({data, size});
        if (!head || head->Head_r.Size_u32 != size || head->Value_n32 <= 0 || head->Value_n32 > 65535) return;
        const auto reply = echoOf(*head, data, size);
        const auto replyPort = static_cast<uint16_t>(head->Value_n32);
        if (s.sender.SendBuffer("127.0.0.1", replyPort, reply.data(), static_cast<int32_t>(reply.size())) <= 0)
            gLog.warn("udp echo of %u bytes to port %u failed", size, replyPort);
    };
}

void wireBeacon(Server& s, const Options& o) {
    s.beacon.OnClientRead_fm = [&s, &o](uint32_t, uint8_t* data, uint32_t size, sockaddr_in& peer) {
        const auto head = data ? RMessageHead_Head::read({data, size}) : std::nullopt;
        if (!head || size != kMessageHeadSize) return;
        common::ByteWriter w;
        makeReply(*head, 1, kComponentHost, kMessageHeadSize + 4).writeTo(w);
        w.u16(o.udpPort);
        w.u16(o.tcpPort);
        s.beacon.SendBuffer(peer, w.data().data(), static_cast<int32_t>(w.size()));
    };
}

void wireTcp(Server& s) {
    s.tcp.OnRead = [&s](TConnector_TCP& c) {
        uint8_t chunk[65536];
        const int n = c.ReceiveBuf(chunk, sizeof chunk);
        if (n <= 0) return;
        c.RefreshHeartTime();
        std::lock_guard lock(s.mutex);
        s.framers[&c].feed(chunk, static_cast<size_t>(n), [&](const RMessageHead_Head& h, const uint8_t* m, size_t size) {
            const auto reply = echoOf(h, m, size);
            c.SendBuf_AppointSize(reply.data(), static_cast<int>(reply.size()), 4000);
        });
    };
    s.tcp.OnDisconnect = [&s](TConnector_TCP& c) {
        std::lock_guard lock(s.mutex);
        s.framers.erase(&c);
    };
}

}  // namespace

int serve(const Options& o) {
    std::signal(SIGINT, [](int) { gStop = 1; });
    std::signal(SIGTERM, [](int) { gStop = 1; });
    Server s;
    wireUdp(s);
    wireBeacon(s, o);
    wireTcp(s);
    s.udp.SetPort_u16p(o.udpPort);
    s.beacon.SetMulticastIP_s8p(o.group);
    s.beacon.SetMulticastPort_u16p(o.groupPort);
    s.tcp.SetPort_u16p(o.tcpPort);
    // The beacon last: a caller that finds the server by it must find every link open.
    const bool tcpUp = s.tcp.Open(2);
    const bool udpUp = s.udp.Open(true);
    const bool beaconUp = s.beacon.Open();
    if (!udpUp || !beaconUp || !tcpUp) {
        gLog.error("could not open udp %u (%d), group %s:%u (%d), tcp %u (%d)", o.udpPort, udpUp, o.group.c_str(),
                   o.groupPort, beaconUp, o.tcpPort, tcpUp);
        return 1;
    }
    std::printf("serving udp %u, tcp %u, group %s:%u\n", o.udpPort, o.tcpPort, o.group.c_str(), o.groupPort);
    std::fflush(stdout);
    while (!gStop) platform::Sleep(50);
    s.tcp.Close();
    s.beacon.Close();
    s.udp.Close();
    return 0;
}

}  // namespace socketdemo
