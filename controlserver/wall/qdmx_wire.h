#pragma once
// The datagrams between the control server and the host and players on the
// wall PC, built from and read into plain values so their layout is checked
// without sockets.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/config/host_login_facts.h"
#include "common/base/message.h"

namespace csrv {

using Bytes = std::vector<uint8_t>;


constexpr uint16_t kSubLogin = 0;
constexpr uint16_t kSubLoginAccepted = 1;
constexpr uint16_t kSubReady = 4;
constexpr uint16_t kSubHeartbeat = 5;
constexpr size_t kLoginAnnounceSize = 28;

// The 24-byte login (SubType 0) or heartbeat (SubType 5) to the host.
Bytes hostSessionMessage(uint16_t subType);
// The size of the body datagram a 28-byte acceptance announces; nullopt for
// anything else (a refusal, a wrong size, a body of 4 bytes or less).
std::optional<uint32_t> loginBodySize(std::span<const uint8_t> announce);
// The body datagram; nullopt when it is cut short or a text is malformed.
std::optional<RHostLoginFacts> parseLoginBody(std::span<const uint8_t> body);

// A player's registration (MainType 1, SubTypes 478-480, 491, 492).
struct RPlayerRegistration {
    uint64_t PlayerHWND = 0;
    uint64_t ID_Viewer = 0;
    std::u16string Context;
    uint16_t CurrentIndex = 0;  // low 16 bits of Value_n32
};
std::optional<RPlayerRegistration> parseRegistration(std::span<const uint8_t> message);
// The request's head with Size 32, Sender 30014, Receiver the kind and the
// entry's identifier at 24.
Bytes registrationReply(const RMessageHead_Head& request, uint16_t kind, uint64_t entryId,
                        std::optional<uint16_t> index);

// A whole message with its head's Sender and Receiver changed.
Bytes readdressed(std::span<const uint8_t> message, uint16_t sender, uint16_t receiver);
// The request's 24-byte head, Size 24, from this server to a player.
Bytes headToPlayer(const RMessageHead_Head& request, uint16_t receiver);

// u64 at offset, or nullopt when the message is too short.
std::optional<uint64_t> u64At(std::span<const uint8_t> message, size_t offset);

}  // namespace csrv
