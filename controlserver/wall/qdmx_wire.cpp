#include "controlserver/wall/qdmx_wire.h"

namespace csrv {

Bytes hostSessionMessage(uint16_t subType) {
    auto head = makeHead(kMainSession, subType, kComponentControlServer, kComponentHost, kMessageHeadSize,
                         kVersionServerAndPlayers);
    head.ACK_b8 = 1;
    return head.bytes();
}

std::optional<uint32_t> loginBodySize(std::span<const uint8_t> announce) {
    if (announce.size() != kLoginAnnounceSize) return std::nullopt;
    const auto head = RMessageHead_Head::read(announce);
    if (!head || head->MainType_e8 != kMainSession || head->SubType_e16 != kSubLoginAccepted) return std::nullopt;
    common::ByteReader r(announce.subspan(kMessageHeadSize));
    const uint32_t size = r.u32();
    if (r.failed() || size <= 4) return std::nullopt;
    return size;
}

std::optional<RHostLoginFacts> parseLoginBody(std::span<const uint8_t> body) {
    return parseHostLoginBody(body, true);
}

std::optional<RPlayerRegistration> parseRegistration(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head) return std::nullopt;
    common::ByteReader r(message.subspan(kMessageHeadSize));
    RPlayerRegistration reg;
    reg.PlayerHWND = r.u64();
    reg.ID_Viewer = r.u64();
    const auto context = readCountedString(r);
    if (!context || r.failed()) return std::nullopt;
    reg.Context = *context;
    reg.CurrentIndex = static_cast<uint16_t>(head->Value_n32 & 0xFFFF);
    return reg;
}

Bytes registrationReply(const RMessageHead_Head& request, uint16_t kind, uint64_t entryId,
                        std::optional<uint16_t> index) {
    RMessageHead_Head head = request;
    head.Head_r.Size_u32 = 32;
    head.Sender_e16 = kComponentControlServer;
    head.Recevier_e16 = kind;
    if (index) head.Value_n32 = static_cast<int32_t>((static_cast<uint32_t>(head.Value_n32) & 0xFFFF0000u) | *index);
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(entryId);
    return w.take();
}

Bytes readdressed(std::span<const uint8_t> message, uint16_t sender, uint16_t receiver) {
    Bytes copy(message.begin(), message.end());
    if (copy.size() < kMessageHeadSize) return copy;
    copy[14] = static_cast<uint8_t>(sender);
    copy[15] = static_cast<uint8_t>(sender >> 8);
    copy[16] = static_cast<uint8_t>(receiver);
    copy[17] = static_cast<uint8_t>(receiver >> 8);
    return copy;
}

Bytes headToPlayer(const RMessageHead_Head& request, uint16_t receiver) {
    RMessageHead_Head head = request;
    head.Head_r.Size_u32 = kMessageHeadSize;
    head.Sender_e16 = kComponentControlServer;
    head.Recevier_e16 = receiver;
    return head.bytes();
}

std::optional<uint64_t> u64At(std::span<const uint8_t> message, size_t offset) {
    if (message.size() < offset + 8) return std::nullopt;
    common::ByteReader r(message.subspan(offset, 8));
    return r.u64();
}

}  // namespace csrv
