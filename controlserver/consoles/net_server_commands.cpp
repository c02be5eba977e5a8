// The wall and player commands of the consoles (MainType 2).
#include "common/base/arithmetic_function.h"
#include "controlserver/consoles/net_server.h"
#include "controlserver/consoles/net_server_wire.h"

using namespace std::chrono_literals;
using netserver::u64At;

namespace {

constexpr uint16_t kOtherPlayerA = 30020;
constexpr uint16_t kOtherPlayerB = 30021;
constexpr uint32_t kReplyTimeoutMs = 4000;

// A player command is a short message of the player's own: the request's head
// readdressed, with the bytes the player reads copied behind it.
struct PlayerRow {
    uint16_t subType;
    uint16_t kind;         // 0: the kind in the low 16 bits of Value_n32
    size_t viewerIdAt;
    size_t copyAt;         // body bytes copied from the request at 24
    size_t copyBytes;
};
constexpr PlayerRow kPlayerRows[] = {
    {517, kComponentWebPlayer, 40, 0, 0},  // sent whole, see below
    {610, kComponentMediaPlayer, 48, 24, 8},  // seek position
    {611, kComponentMediaPlayer, 44, 24, 4},  // play speed
    {612, kComponentMediaPlayer, 40, 0, 0},
    {614, kComponentMediaPlayer, 40, 0, 0},
    {615, kComponentMediaPlayer, 40, 0, 0},
    {754, kComponentOfficePlayer, 40, 0, 0},
    {755, kComponentOfficePlayer, 40, 0, 0},
    {756, kComponentOfficePlayer, 40, 0, 0},
    {757, 0, 40, 0, 0},
};

const PlayerRow* playerRow(uint16_t subType) {
    for (const auto& row : kPlayerRows)
        if (row.subType == subType) return &row;
    return nullptr;
}

}  // namespace

TNetServer::Step TNetServer::command(TConnector_TCP& c, const Msg& m) {
    const uint16_t sub = m.head.SubType_e16;
    if (netserver::isForwardedCommand(sub)) return forwardToHost(c, m);
    if (playerRow(sub)) return playerCommand(c, m);
    switch (sub) {
        case 505: return newViewerId(c, m);
        case 550:
            if (!authorised(c, m, LoginIdAt::Byte24)) return Step::Next;
            if (links_.queueSerialPassThrough) links_.queueSerialPassThrough(m.data);
            else noteUnwired("queueSerialPassThrough");
            return Step::Next;
        case 553: return remoteView(c, m);
        case 554: return closeRemoteView(c, m);
        case 555:
        case 556: return remoteInput(c, m);
        case 801: return preview(c, m);
        default: return Step::Next;
    }
}

// Unknown logins lose the command but keep the connection: a console that
// logged in again sends with its new id a moment later.
TNetServer::Step TNetServer::forwardToHost(TConnector_TCP& c, const Msg& m) {
    if (!authorised(c, m, LoginIdAt::Byte24)) return Step::Next;
    auto copy = m.copy();
    netserver::putU16(copy, netserver::kAtReceiver, kComponentHost);
    if (links_.sendToHost) links_.sendToHost(copy);
    else noteUnwired("sendToHost");
    return Step::Next;
}

TNetServer::Step TNetServer::newViewerId(TConnector_TCP& c, const Msg& m) {
    if (!authorised(c, m, LoginIdAt::Byte24)) return Step::Next;
    auto copy = m.copy();
    const bool answer = m.head.ACK_b8 != 0;
    const uint64_t id = answer ? TArithmeticFunction::CreateID() : ~uint64_t{0};
    netserver::putU64(copy, 24, id);
    if (links_.sendToHost) links_.sendToHost(copy);
    else noteUnwired("sendToHost");
    if (!answer) return Step::Next;
    auto head = m.head;
    head.Head_r.Size_u32 = 32;
    head.ACK_b8 = 0;
    head.Sender_e16 = kComponentControlServer;
    head.Recevier_e16 = kComponentTouchConsole;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(id);
    sendWhole(c, w.data(), kReplyTimeoutMs);
    return Step::Next;
}

TNetServer::Step TNetServer::playerCommand(TConnector_TCP& c, const Msg& m) {
    if (!authorised(c, m, LoginIdAt::Connection)) return Step::Next;
    const PlayerRow& row = *playerRow(m.head.SubType_e16);
    if (m.data.size() < row.viewerIdAt + 8) {
        changeStats([](NetServerStats& s) { ++s.malformed; });
        return Step::Next;
    }
    const uint64_t viewer = u64At(m.data, row.viewerIdAt);
    uint16_t kind = row.kind;
    std::vector<uint8_t> out;
    if (row.subType == 517) {
        out = m.copy();  // the web player reads the whole page command
    } else {
        auto head = m.head;
        if (kind == 0) {
            kind = static_cast<uint16_t>(m.head.Value_n32 & 0xFFFF);
            head.Recevier_e16 = m.head.Value_n32 == kOtherPlayerA ? kOtherPlayerA : kOtherPlayerB;
        } else {
            head.Recevier_e16 = kind;
        }
        head.Head_r.Size_u32 = static_cast<uint32_t>(kMessageHeadSize + row.copyBytes);
        head.Sender_e16 = kComponentControlServer;
        common::ByteWriter w;
        head.writeTo(w);
        w.bytes(m.data.subspan(row.copyAt, row.copyBytes));
        out = w.take();
    }
    if (!links_.sendToPlayer) {
        noteUnwired("sendToPlayer");
        return Step::Next;
    }
    links_.sendToPlayer(kind, viewer, out);  // an unregistered player makes it a no-op
    return Step::Next;
}
