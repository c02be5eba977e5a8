#include "console/multi/host_wire.h"

#include <algorithm>

namespace console {
namespace {

RMessageHead_Head consoleHead(uint8_t mainType, uint16_t subType, uint32_t size) {
    return makeHead(mainType, subType, kComponentMultiConsole, kComponentControlServer, size);
}

// A counted string of the reply: L, then L bytes ending in the NUL. Fails
// the reader when L runs past the message.
std::optional<std::u16string> replyString(common::ByteReader& r) {
    const uint16_t length = r.u16();
    const auto area = r.bytes(length);
    if (r.failed() || length <= 2) return std::nullopt;
    const size_t characters = (length - 2u) / 2u;
    std::u16string text;
    for (size_t i = 0; i < characters; ++i) {
        const auto c = static_cast<char16_t>(area[2 * i] | area[2 * i + 1] << 8);
        if (c == 0) break;
        text += c;
    }
    return text;
}

}  // namespace

std::vector<uint8_t> loginRequest(std::u16string_view user, std::u16string_view password, uint16_t sender,
                                  uint8_t kind) {
    const auto size = static_cast<uint32_t>(kMessageHeadSize + countedStringSize(user) + countedStringSize(password));
    auto head = makeHead(kMainSession, 0, sender, kComponentControlServer, size);
    head.Head_r.Kind_u8 = kind;
    head.ACK_b8 = 1;
    head.Session_u16 = 0;
    common::ByteWriter w;
    head.writeTo(w);
    writeCountedString(w, user);
    writeCountedString(w, password);
    return w.take();
}

std::vector<uint8_t> sessionHead(uint16_t subType) {
    auto head = consoleHead(kMainSession, subType, kMessageHeadSize);
    head.Session_u16 = subType == 5 ? 1 : 0;
    return head.bytes();
}

std::vector<uint8_t> loginIdMessage(uint8_t kind, uint8_t mainType, uint16_t subType, uint64_t loginId,
                                    uint16_t session, uint16_t sender, uint8_t ack) {
    auto head = makeHead(mainType, subType, sender, kComponentControlServer, 32);
    head.Head_r.Kind_u8 = kind;
    head.ACK_b8 = ack;
    head.Session_u16 = session;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    return w.take();
}

int loginHeadResult(std::span<const uint8_t> bytes) {
    const auto head = RMessageHead_Head::read(bytes);
    if (!head || head->MainType_e8 != kMainSession) return kLoginProtocol;
    switch (head->SubType_e16) {
        case 1: return kLoginOk;
        case 2: return kLoginRefused;
        case 3: return kLoginRefusedOther;
        default: return kLoginProtocol;
    }
}

std::optional<LoginReply> parseLoginReply(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head || head->Head_r.Size_u32 > message.size()) return std::nullopt;
    common::ByteReader r(message.first(head->Head_r.Size_u32));
    r.skip(kMessageHeadSize);
    LoginReply reply;
    reply.HostID_u64 = r.u64();
    reply.LoginID_u64 = r.u64();
    reply.DesktopRect_r = common::readRectFields(r);
    reply.WorkArea_r = common::readRectFields(r);
    reply.AppKind_u8 = r.u8();
    reply.DktKind_u8 = r.u8();
    reply.RegDevKind_u8 = r.u8();
    reply.HideSplitLine_u8 = r.u8();
    reply.CaseCycling_u8 = r.u8();
    reply.CaseCycleKind_u8 = r.u8();
    r.skip(2);
    reply.ViewerColor_n32 = r.i32();
    reply.WallColor_n32 = r.i32();
    for (auto& text : reply.Texts) text = replyString(r);
    if (r.failed()) return std::nullopt;
    return reply;
}

std::u16string cutMac(std::u16string mac) {
    if (mac.size() > kMacCharacters) mac.resize(kMacCharacters);
    return mac;
}

}  // namespace console
