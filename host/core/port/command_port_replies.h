#pragma once
// The datagrams the host's command port and discovery send, built from plain
// values so their byte layout can be checked without sockets.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/config/host_login_facts.h"
#include "common/base/message.h"
#include "host/core/port/command_port_env.h"

using Bytes = std::vector<uint8_t>;

// A console's 24-byte discovery beacon: magic at 0, 13 at byte 13, 9000 at 14.
constexpr size_t kDiscoveryRequestSize = 24;
constexpr size_t kDiscoveryAnswerSize = 56;
bool isDiscoveryRequest(std::span<const uint8_t> datagram);

struct RDiscoveryFacts {
    uint16_t ConsoleTcpPort = 0;
    uint16_t CommandPort = 0;
    uint64_t HostId = 0;
    common::TRect Desktop;
    common::TRect MaxWallBounds;
};
// request must satisfy isDiscoveryRequest.
Bytes discoveryAnswer(std::span<const uint8_t> request, const RDiscoveryFacts& facts);

// A reply in two datagrams: a 28-byte head announcing the body's size, then
// the body without a head.
struct RTwoPartReply {
    Bytes Head;
    Bytes Body;
};

// The control server (30014) gets the host id and the last three texts; the
// sub-controller neither.
RTwoPartReply loginReply(const RMessageHead_Head& request, const RHostLoginFacts& facts);

// Query 471: the wall limit, 40 bytes.
constexpr size_t kWallLimitAnswerSize = 40;
Bytes wallLimitAnswer(const RMessageHead_Head& request, bool shown, const common::TRect& limit);
// Query 475: the four depot folders.
RTwoPartReply depotFoldersReply(const RMessageHead_Head& request, const RDepotFolders& folders);

// The request's 24-byte head sent back from the host (heartbeat echoes and the
// video-device program's registration).
Bytes headEcho(const RMessageHead_Head& request);

// MainType 1, SubType 220: the language kind in Value_n32, the id at 24.
Bytes languageMessage(uint16_t receiver, uint32_t languageKind, uint32_t languageId);
// A bare 24-byte host notice to a local peer (MainType 2: 545 work-area reset,
// 1901 cursor-clip release).
Bytes hostNotice(uint16_t subType, uint16_t receiver);
