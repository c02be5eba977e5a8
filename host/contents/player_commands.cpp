/*
 * Packs the host's head-only commands to its players and unpacks the heartbeats that come back.
 * Both readers go the same way: length check, head, then the body's fields in wire order, with
 * nullopt when a step fails.
 */
#include "host/contents/player_commands.h"

namespace contents {

std::vector<uint8_t> playerCommand(uint16_t subType, uint16_t receiver, uint8_t kind, int16_t value) {
    auto head = makeHead(kMainCommand, subType, kComponentHost, receiver);
    head.Head_r.Kind_u8 = kind;
    head.Value_n16 = value;
    return head.bytes();
}

std::vector<uint8_t> quitAnswer(const RMessageHead_Head& heartbeat, uint16_t subType, uint8_t kind) {
    auto head = makeReply(heartbeat, subType, kComponentHost);
    head.MainType_e8 = kMainCommand;
    head.Head_r.Kind_u8 = kind;
    return head.bytes();
}

std::optional<RMediaHeartbeat> readMediaHeartbeat(std::span<const uint8_t> data) {
    if (data.size() < kMediaHeartbeatBytes) return std::nullopt;
    const auto head = RMessageHead_Head::read(data);
    if (!head) return std::nullopt;
    // The body follows the 24-byte head: four 8-byte fields make 24 + 32 = 56 bytes. The reads
    // keep the datagram's order, where mediaHandle comes before viewerId, unlike in the struct.
    common::ByteReader r(data.subspan(kMessageHeadSize));
    RMediaHeartbeat h{*head};
    h.window = r.u64();
    h.userData = r.u64();
    h.mediaHandle = r.i64();
    h.viewerId = r.u64();
    return r.failed() ? std::nullopt : std::optional(h);
}

std::optional<RPictureHeartbeat> readPictureHeartbeat(std::span<const uint8_t> data) {
    if (data.size() < kPictureHeartbeatBytes) return std::nullopt;
    const auto head = RMessageHead_Head::read(data);
    if (!head) return std::nullopt;
    common::ByteReader r(data.subspan(kMessageHeadSize));
    RPictureHeartbeat h{*head};
    h.window = r.u32();
    h.userData = r.u32();
    h.viewerId = r.u64();
    return r.failed() ? std::nullopt : std::optional(h);
}

// An empty field passes. A ';' inside one would shift the fields after it.
bool fitsCommandLine(const std::u16string& field) { return field.find(u';') == std::u16string::npos; }

}  // namespace contents
