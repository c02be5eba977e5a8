// The calling side: a beacon to the group finds the server and its ports; then
// one message each way over UDP (fragmented when large) and TCP.
#include <cstdio>
#include <optional>

#include "common/base/message.h"
#include "common/net/tcp_client.h"
#include "common/net/udp_client.h"
#include "common/net/udp_server.h"
#include "platform/clock.h"
#include "tools/socketdemo/demo.h"

namespace socketdemo {
namespace {

struct Found {
    uint16_t udpPort;
    uint16_t tcpPort;
};

// Sends the beacon again in each round, since a datagram may get lost or the server may start
// later. A round waits up to 500 ms, so the search can run past timeoutMs by about that much.
std::optional<Found> findServer(const Options& o) {
    TClientSocket_UDP socket;
    const auto beacon = makeHead(kMainSession, 0, kComponentMultiConsole, kComponentHost).bytes();
    const uint64_t start = platform::GetTickCount64();
    while (platform::GetTickCount64() - start < o.timeoutMs) {
        socket.SendBuffer(o.group, o.groupPort, beacon.data(), static_cast<int32_t>(beacon.size()));
        uint8_t answer[64];
        sockaddr_in from{};
        const int32_t n = socket.ReceiveBuffer(answer, sizeof answer, from, 500);
        // An answer is a message head followed by two 16-bit ports, 4 bytes in all; with another
        // length the round is given up and the beacon repeated.
        if (n != static_cast<int32_t>(kMessageHeadSize + 4)) continue;
        common::ByteReader r(answer, static_cast<size_t>(n));
        // Reading the head moves the reader on to the ports, which come as UDP first, then TCP.
        if (!RMessageHead_Head::read(r)) continue;
        const uint16_t udp = r.u16();
        const uint16_t tcp = r.u16();
        return Found{udp, tcp};
    }
    return std::nullopt;
}

std::vector<uint8_t> message(uint32_t bodyBytes, int32_t replyPort) {
    common::ByteWriter w;
    auto head = makeHead(kMainCommand, 519, kComponentMultiConsole, kComponentHost,
                         static_cast<uint32_t>(kMessageHeadSize + bodyBytes));
    head.Value_n32 = replyPort;
    head.writeTo(w);
    // i * 7 alone repeats every 256 bytes; i >> 9 adds one more per 512 bytes. Byte 0 is 0 and
    // byte 512 is 3585 cut to 8 bits, that is 1, so swapped pieces of a large message can be
    // noticed.
    for (uint32_t i = 0; i < bodyBytes; ++i) w.u8(static_cast<uint8_t>(i * 7 + (i >> 9)));
    return w.take();
}

// Heads are left out of the comparison, so the answer's may differ. The size test comes first and
// keeps the read of b within its bounds; a must hold at least a head.
bool sameBody(const std::vector<uint8_t>& a, const uint8_t* b, size_t size) {
    return a.size() == size && std::equal(a.begin() + kMessageHeadSize, a.end(), b + kMessageHeadSize);
}

bool exchangeUdp(const Options& o, uint16_t port) {
    TServerSocket_UDP replies;
    replies.SetPort_u16p(o.replyPort);
    // The reply socket is open before anything is sent, because the message carries its port and
    // the answer may come at once.
    if (!replies.Open(false, "127.0.0.1")) return false;
    const auto sent = message(o.bytes, replies.Port_u16p());
    TClientSocket_UDP sender;
    if (sender.SendBuffer("127.0.0.1", port, sent.data(), static_cast<int32_t>(sent.size())) <= 0) return false;
    // The spare 65536 bytes leave room for an answer longer than the message, which sameBody then
    // refuses by its size.
    std::vector<uint8_t> got(sent.size() + 65536);
    sockaddr_in from{};
    const int32_t n = replies.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, o.timeoutMs);
    return n > 0 && sameBody(sent, got.data(), static_cast<size_t>(n));
}

bool exchangeTcp(const Options& o, uint16_t port) {
    TClientSocket_TCP socket;
    socket.SetIP_s8p("127.0.0.1");
    socket.SetPort_u16p(port);
    if (!socket.Open(false, static_cast<int32_t>(o.timeoutMs))) return false;
    // The answer is read from this same connection, so the reply port in the head is 0.
    const auto sent = message(o.bytes, 0);
    if (!socket.SendBuf_AppointSize(sent.data(), static_cast<int32_t>(sent.size()), o.timeoutMs)) return false;
    std::vector<uint8_t> got(sent.size());
    // Asks for exactly as many bytes as were sent, since TCP keeps no message boundaries.
    if (!socket.Receive_AppointSizeData(got.data(), static_cast<int32_t>(got.size()), o.timeoutMs)) return false;
    return sameBody(sent, got.data(), got.size());
}

}  // namespace

// Without the ports from the beacon neither exchange can start, so that failure ends the call. TCP
// is tried even after UDP failed, so both results are printed, and 0 is returned only when both
// succeed.
int call(const Options& o) {
    const auto found = findServer(o);
    std::printf("multicast %s\n", found ? "ok" : "failed");
    if (!found) return 1;
    const bool udp = exchangeUdp(o, found->udpPort);
    std::printf("udp %s\n", udp ? "ok" : "failed");
    const bool tcp = exchangeTcp(o, found->tcpPort);
    std::printf("tcp %s\n", tcp ? "ok" : "failed");
    return udp && tcp ? 0 : 1;
}

}  // namespace socketdemo
