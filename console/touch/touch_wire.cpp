/*
 * Builds the touch console's outgoing session, login and login-id messages with its own component
 * number as sender, and reads the control server's login reply.
 */
#include "console/touch/touch_wire.h"

#include "common/base/bytes.h"
#include "console/multi/host_wire.h"

namespace console::touch {
namespace {

RMessageHead_Head touchHead(uint8_t mainType, uint16_t subType, uint32_t size) {
    return makeHead(mainType, subType, kComponentTouchConsole, kComponentControlServer, size);
}

}  // namespace

std::vector<uint8_t> loginRequest(std::u16string_view user, std::u16string_view password) {
    return console::loginRequest(user, password, kComponentTouchConsole, 0);
}

std::vector<uint8_t> sessionHead(uint16_t subType) {
    auto head = touchHead(kMainSession, subType, kMessageHeadSize);
    // Only the heartbeat, 5, sets the acknowledge and session fields to 1; the ready message, 4,
    // leaves both at 0.
    head.ACK_b8 = subType == 5 ? 1 : 0;
    head.Session_u16 = subType == 5 ? 1 : 0;
    return head.bytes();
}

std::vector<uint8_t> loginIdMessage(uint8_t mainType, uint16_t subType, uint64_t loginId, uint8_t ack) {
    return console::loginIdMessage(0, mainType, subType, loginId, 0, kComponentTouchConsole, ack);
}

std::optional<LoginReply> parseLoginBody(std::span<const uint8_t> body) {
    // The fixed part is 8 bytes of id, six single bytes, 2 skipped and two 4-byte colours: 8 + 6 +
    // 2 + 4 + 4 = 24.
    if (body.size() < kLoginBodyFixedSize) return std::nullopt;
    common::ByteReader r(body);
    LoginReply reply;
    reply.LoginID_u64 = r.u64();
    reply.AppKind_u8 = r.u8();
    reply.DktKind_u8 = r.u8();
    reply.RegDevKind_u8 = r.u8();
    reply.HideSplitLine_u8 = r.u8();
    reply.CaseCycling_u8 = r.u8();
    reply.CaseCycleKind_u8 = r.u8();
    r.skip(2);
    reply.ViewerColor_n32 = r.i32();
    reply.WallColor_n32 = r.i32();
    if (r.failed()) return std::nullopt;
    // Strings past the body's end are the server's to leave out.
    for (auto& text : reply.Texts) {
        auto s = readCountedString(r);
        // The first string that cannot be read ends the loop. Those before it are kept, the rest
        // stay empty, and the login still counts as parsed.
        if (!s) break;
        text = std::move(*s);
    }
    return reply;
}

}  // namespace console::touch
