#pragma once
// Where the host's command manager listens and sends, and its timings. The
// defaults are the wall PC's fixed numbers; tests give free ports and short
// time-outs.
#include <cstdint>
#include <string>

struct CommandPortSettings {
    // Every program that sends commands runs on the wall PC, and a LAN host
    // that reached this port could log in as the control server.
    std::string bindIp = "127.0.0.1";
    uint16_t commandPort = 36963;

    std::string peerIp = "127.0.0.1";
    uint16_t controlServerPort = 12421;
    uint16_t subControllerPort = 12321;
    // The sub-controller's window: the work-area reset and the clip release go
    // out only while it exists.
    std::string subControllerCaption = "KWX_QDMX_QFW";

    // Consoles on the network find the host here (every interface).
    std::string discoveryGroup = "228.228.228.218";
    uint16_t discoveryPort = 54345;
    uint16_t consoleTcpPort = 32123;  // the control server's port, advertised to consoles

    uint32_t heartbeatTimeoutMs = 10000;  // a peer silent for longer is logged out
    uint32_t roundMs = 50;                // one round of the clip-cursor thread
    uint32_t checkEveryRounds = 41;       // login time-outs are tested every this many rounds
    uint8_t pushAfterRounds = 20;         // rounds from a control-server login to its list push

    int32_t peerBufferBytes = 0x200000;
    int32_t discoveryBufferBytes = 0x10000;
};
