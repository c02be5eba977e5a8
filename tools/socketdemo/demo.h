#pragma once
// The socket demonstrator: "serve" answers the system's messages on UDP, TCP
// and multicast; "call" finds a server by its multicast beacon and exchanges
// messages with it over each. A developer tool, and the second process of the
// socket classes' end-to-end test.
#include <cstdint>
#include <string>

namespace socketdemo {

struct Options {
    std::string group = "228.228.228.218";
    uint16_t groupPort = 54345;
    uint16_t udpPort = 36970;  // serve: the command port; call: found through the beacon
    uint16_t tcpPort = 36971;
    uint16_t replyPort = 0;    // call: where the UDP echo comes back; 0: the first of 41000-41099 that opens
    uint32_t bytes = 200000;   // call: body size of the UDP and TCP messages
    uint32_t timeoutMs = 5000;
};

// Runs until SIGINT or SIGTERM; 0 on a clean stop, 1 when a socket could not open.
int serve(const Options& options);
// 0 when every exchange came back intact, 1 otherwise; prints one line per link.
int call(const Options& options);

}  // namespace socketdemo
