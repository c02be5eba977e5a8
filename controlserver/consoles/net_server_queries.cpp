// The console queries (MainType 1) that the console server answers itself or
// hands to the host.
#include "controlserver/consoles/net_server.h"
#include "controlserver/consoles/net_server_wire.h"

namespace {

constexpr int64_t kAnsweredTimeOutSeconds = 5;
constexpr int64_t kKeptAnswerTimeOutSeconds = 30;
constexpr uint32_t kKeptAnswerTimeoutMs = 4000;

// Queries answered with a push the host link keeps, sent whole. The device
// queries 482 and 483 carry no login id: the consoles send a bare head on
// their login connection.
struct KeptAnswer {
    uint16_t query;
    uint16_t keptPush;
    bool carriesLoginId;
};
constexpr KeptAnswer kKeptAnswers[] = {
    {484, 202, true},   // preview cases
    {482, 252, false},  // device states
    {483, 250, false},  // online devices
};

}  // namespace

TNetServer::Step TNetServer::query(TConnector_TCP& c, const Msg& m) {
    const uint16_t sub = m.head.SubType_e16;
    for (const auto& row : kKeptAnswers) {
        if (row.query != sub) continue;
        const auto where = row.carriesLoginId ? LoginIdAt::Byte24 : LoginIdAt::Connection;
        if (!authorised(c, m, where)) return Step::Close;
        c.ResetTimeOut(kKeptAnswerTimeOutSeconds);
        sendKept(c, row.keptPush, kKeptAnswerTimeoutMs);
        return Step::Next;
    }
    switch (sub) {
        case 253: {
            if (!authorised(c, m, LoginIdAt::Connection)) return Step::Close;
            auto copy = m.copy();
            netserver::putU16(copy, netserver::kAtSender, kComponentControlServer);
            netserver::putU16(copy, netserver::kAtReceiver, kComponentHost);
            if (links_.sendToHost) links_.sendToHost(copy);
            else noteUnwired("sendToHost");
            return Step::Next;
        }
        case 470:
        case 471: {
            if (!authorised(c, m, LoginIdAt::Byte24)) return Step::Close;
            c.CancelHeart();
            const auto host = hostInfo();
            sendWhole(c, sub == 470 ? netserver::languageReply(m.head, host) : netserver::limitWallReply(m.head, host),
                      kKeptAnswerTimeoutMs);
            c.ResetTimeOut(kAnsweredTimeOutSeconds);
            return Step::Next;
        }
        default: return Step::Next;
    }
}
