// The session messages of the console link: login, ready and heartbeat.
#include <filesystem>

#include "common/base/arithmetic_function.h"
#include "common/config/kind_config_set.h"
#include "common/config/user_set.h"
#include "controlserver/consoles/net_server.h"
#include "controlserver/consoles/net_server_wire.h"
#include "controlserver/consoles/net_server_paths.h"
#include "platform/text.h"

using namespace std::chrono_literals;

namespace {

// StopReading leaves the connection open, so this time-out is what ends a refused one.
constexpr int64_t kRefusedTimeOutSeconds = 2;
constexpr int64_t kAcceptedTimeOutSeconds = 10;
constexpr int64_t kReadyTimeOutSeconds = 12;
constexpr int kLoginBufferBytes = 2 << 20;
constexpr uint32_t kReplyTimeoutMs = 4000;
constexpr uint32_t kKeptMessageTimeoutMs = 2000;

}  // namespace

TNetServer::Step TNetServer::session(TConnector_TCP& c, const Msg& m) {
    switch (m.head.SubType_e16) {
        case 0: return login(c, m);
        case 4: {
            c.RefreshHeartTime();
            c.ResetTimeOut(kReadyTimeOutSeconds);
            // A copy of the state, so the links below are called without holding mutex_ here.
            const auto state = stateOf(c);
            // A side connection may carry a login id too, but only the connection that logged in
            // marks the loginer ready and sets off the player list.
            if (!state.loginConnection) return Step::Next;
            if (links_.markLoginerReady) links_.markLoginerReady(state.loginId);
            if (links_.sendPlayerListToConsoles) links_.sendPlayerListToConsoles();
            c.RefreshHeartTime();
            return Step::Next;
        }
        case 5: c.RefreshHeartTime(); return Step::Next;
        // Stricter than the wall commands and file requests, where an unknown SubType is ignored.
        default: return Step::Close;
    }
}

TNetServer::Step TNetServer::login(TConnector_TCP& c, const Msg& m) {
    // The host's liveness probe (controlServerProbe): answered whatever the
    // host link's state, since the answer is all it asks; it is no console's
    // login attempt and is neither counted nor logged as one.
    if (m.head.Sender_e16 == kComponentHost && fromLoopback(c)) {
        changeStats([](NetServerStats& s) { ++s.probesAnswered; });
        sendWhole(c, netserver::loginRefusal(m.head), kReplyTimeoutMs);
        c.ResetTimeOut(kRefusedTimeOutSeconds);
        return Step::StopReading;
    }
    // No reply goes out here and loginsRefused is not raised; the connection just runs into its
    // time-out.
    if (!links_.hostLoggedIn || !links_.hostLoggedIn()) {
        log_.warnEvery(30s, "console %s: login while the host link is down", c.IP_s8p().c_str());
        c.ResetTimeOut(kRefusedTimeOutSeconds);
        return Step::StopReading;
    }
    c.CancelHeart();
    const auto request = netserver::parseLoginRequest(m.data);
    // ConnectionState has room for one login id. A second login would overwrite it, and the
    // connection would lose track of its first entry in the login list.
    const bool again = connectionLogin(c) != 0;  // one login per connection
    // The order matters: the account is read only for a request that parsed on a connection
    // without a login, and acceptLogin comes last because it changes the login list. When it
    // fails, the console is refused like one with a wrong password.
    if (request && !again && checkUser(request->userName, request->password) &&
        acceptLogin(c, m, request->userName))
        return Step::Next;
    changeStats([](NetServerStats& s) { ++s.loginsRefused; });
    refusals_.warnEvery(60s, "console %s: login refused", c.IP_s8p().c_str());
    sendWhole(c, netserver::loginRefusal(m.head), kReplyTimeoutMs);
    c.ResetTimeOut(kRefusedTimeOutSeconds);
    return Step::StopReading;
}

// The record goes into the login list before the reply leaves, so that a side
// connection the console opens at once finds it.
bool TNetServer::acceptLogin(TConnector_TCP& c, const Msg& m, std::u16string_view user) {
    if (!links_.addLoginer) {
        noteUnwired("addLoginer");
        return false;
    }
    c.SetSendBufSize(kLoginBufferBytes);
    c.SetRecvBufSize(kLoginBufferBytes);
    const auto added = links_.addLoginer({m.head.Sender_e16, &c, std::u16string(user)});
    const uint64_t id = added.value_or(0);
    // 0 means "no login" in ConnectionState, so an id of 0 counts as a failure just like nullopt.
    if (id == 0) {
        log_.error("console %s: no free login id", c.IP_s8p().c_str());
        return false;
    }
    const auto reply = netserver::loginAcceptance(m.head, hostInfo(), id, platform::toUtf16(macForPeer(c)));
    // Without the removal the list would keep a login, with its pointer to this connection, whose
    // console never got the whole reply. The connection's own state is set only after the send, so
    // it needs no undoing.
    if (!sendWhole(c, reply, kReplyTimeoutMs)) {
        if (links_.removeLoginer) links_.removeLoginer(id);
        return false;
    }
    changeState(c, [id](ConnectionState& s) {
        s.loginId = id;
        s.loginConnection = true;
    });
    changeStats([](NetServerStats& s) { ++s.loginsAccepted; });
    c.SetMsgInfo(m.data.data(), static_cast<int>(m.data.size()), 0);
    c.ResetTimeOut(kAcceptedTimeOutSeconds);
    c.RefreshHeartTime();
    log_.info("console %s (%u) logged in", c.IP_s8p().c_str(), m.head.Sender_e16);
    // The LED clock and weather pushes follow the acceptance, so the console has its login id
    // first. Their outcome is not looked at: a failed push does not undo the login.
    sendKept(c, 320, kKeptMessageTimeoutMs);
    sendKept(c, 330, kKeptMessageTimeoutMs);
    return true;
}

// The account is read again at every login: the operator panel may have
// changed it since.
bool TNetServer::checkUser(std::u16string_view user, std::u16string_view password) {
    const auto host = hostInfo();
    // An empty path would make the user set look relative to the working directory.
    if (host.SystemPath.empty()) {
        log_.warnEvery(30s, "no host system path: logins are refused");
        return false;
    }
    // The built-in account lies beside the host's program: EXEFile /opt/h/host gives
    // /opt/h/Config/SysCfg.ini. The other users come from SystemPath.
    const auto sysCfg = netserver::hostFolder(host) / "Config" / "SysCfg.ini";
    const common::TUserSet users(std::filesystem::path(platform::toUtf8(host.SystemPath)),
                                 common::TKindConfigSet::ReadBuiltInAccount(sysCfg));
    return users.CheckUser(user, password);
}

std::string TNetServer::macForPeer(TConnector_TCP& c) {
    // A console on the same machine shows a loopback address, which stands for no network card, so
    // the local address replaces it before the lookup when localIP is wired.
    std::string ip = c.IP_s8p();
    if (ip.find("127.0.0.") != std::string::npos && links_.localIP) ip = links_.localIP();
    if (links_.macForAddress) return links_.macForAddress(ip);
    return TArithmeticFunction::GetNetCardMac(0);
}

void TNetServer::sendKept(TConnector_TCP& c, uint16_t subType, uint32_t timeoutMs) {
    if (!links_.keptMessage) return;
    const auto kept = links_.keptMessage(subType);
    // An empty message means the host has pushed none of that SubType, and nothing is sent.
    if (!kept.empty() && c.CheckActive()) sendWhole(c, kept, timeoutMs);
}
