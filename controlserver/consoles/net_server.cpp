#include "controlserver/consoles/net_server.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "controlserver/start/case_call.h"
#include "controlserver/start/external_control.h"
#include "controlserver/consoles/net_server_wire.h"

using namespace std::chrono_literals;
using netserver::u64At;

namespace {

constexpr int64_t kNewConnectionTimeOutSeconds = 30;
// Room for one read beyond the largest message, so a full message and the
// start of the next fit together.
constexpr uint32_t kReadSlack = 64 * 1024;

}  // namespace

TNetServer::TNetServer(NetServerSettings settings, netserver::Links links)
    : settings_(std::move(settings)), links_(std::move(links)) {}

TNetServer::~TNetServer() {
    // The server's threads end before the state they reach goes.
    server_.reset();
    external_.reset();
}

void TNetServer::Close() {
    if (server_) server_->Close();
    external_.reset();
}

bool TNetServer::Open() {
    server_ = std::make_unique<TServerSocket_TCP>();
    server_->SetPort_u16p(settings_.consolePort);
    server_->setSweepPeriod(settings_.sweepPeriod);
    server_->OnConnect = [this](TConnector_TCP& c) { handleConnect(c); };
    server_->OnDisconnect = [this](TConnector_TCP& c) { handleDisconnect(c); };
    server_->OnRead = [this](TConnector_TCP& c) { handleRead(c); };
    if (!server_->Open(settings_.eventThreads)) {
        log_.error("console port %u does not open", settings_.consolePort);
        return false;
    }
    external_ = std::make_unique<TExternalControl>(
        ExternalControlSettings{settings_.externalTcpPort, settings_.externalUdpPort, settings_.serialCaseCall,
                                settings_.serialDevicePattern, settings_.sweepPeriod},
        ExternalControlLinks{[this](int n) { return CallCase(n); },
                             [this] { return links_.hostLoggedIn && links_.hostLoggedIn(); },
                             [this] { return hostInfo().EXEFile; }});
    external_->Open();
    log_.info("console port %u open", settings_.consolePort);
    return true;
}

NetServerStats TNetServer::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

bool TNetServer::CallCase(int caseNumber) {
    const auto message = casecall::caseCallMessage(caseNumber);
    if (!message) return false;
    if (!links_.sendToHost) {
        noteUnwired("sendToHost");
        return false;
    }
    return links_.sendToHost(*message) == static_cast<int>(message->size());
}

void TNetServer::handleConnect(TConnector_TCP& c) {
    c.ResetTimeOut(kNewConnectionTimeOutSeconds);
    std::lock_guard lock(mutex_);
    states_[&c] = ConnectionState{};
}

void TNetServer::handleDisconnect(TConnector_TCP& c) {
    ConnectionState state;
    {
        std::lock_guard lock(mutex_);
        auto it = states_.find(&c);
        if (it == states_.end()) return;
        state = std::move(it->second);
        states_.erase(it);
    }
    if (state.upload) abandonUpload(*state.upload);
    if (state.rangeId == 0) return;
    {
        std::lock_guard lock(mutex_);
        if (ranges_.erase(state.rangeId) == 0) return;
    }
    if (links_.closeRangeEncoder) links_.closeRangeEncoder(state.rangeId);
}

void TNetServer::handleRead(TConnector_TCP& c) {
    if (!c.Active_b8p()) return;
    RSockRecBuffer* buffer = c.RecBuf_prp();
    if (!buffer) {
        c.Close();
        return;
    }
    try {
        c.RefreshHeartTime();
        if (!fillBuffer(c, *buffer)) return;
        const auto state = stateOf(c);
        if (state.upload) {
            receiveUpload(c, *buffer, *state.upload);
        } else if (state.stopped) {
            buffer->Offset_u32 = buffer->Size_u32 = 0;  // the time-out ends it
        } else {
            frameMessages(c, *buffer);
        }
    } catch (const std::exception& e) {
        log_.error("connection %s: %s", c.IP_s8p().c_str(), e.what());
    }
}

// False when nothing is left to look at (the connection may have closed).
bool TNetServer::fillBuffer(TConnector_TCP& c, RSockRecBuffer& buffer) {
    const int waiting = c.ReceiveLength();
    const uint32_t unread = buffer.Size_u32 - buffer.Offset_u32;
    if (waiting <= 0) {
        if (unread == 0) c.Close();
        return unread != 0;
    }
    if (buffer.Offset_u32 > 0) {
        std::memmove(buffer.Data_pu8.get(), buffer.Data_pu8.get() + buffer.Offset_u32, unread);
        buffer.Size_u32 = unread;
        buffer.Offset_u32 = 0;
    }
    const uint32_t want = std::min<uint32_t>(buffer.Size_u32 + static_cast<uint32_t>(waiting),
                                             settings_.maxMessageSize + kReadSlack);
    if (want > buffer.PoolLen_u32 && !c.ResetRecBuf(want)) return false;
    const uint32_t room = buffer.PoolLen_u32 - buffer.Size_u32;
    const int got = c.ReceiveBuf(buffer.Data_pu8.get() + buffer.Size_u32,
                                 static_cast<int>(std::min<uint32_t>(room, static_cast<uint32_t>(waiting))));
    if (got <= 0) {
        c.Close();
        return false;
    }
    buffer.Size_u32 += static_cast<uint32_t>(got);
    return true;
}

void TNetServer::frameMessages(TConnector_TCP& c, RSockRecBuffer& buffer) {
    for (;;) {
        const uint32_t unread = buffer.Size_u32 - buffer.Offset_u32;
        if (unread == 0) {
            buffer.Offset_u32 = buffer.Size_u32 = 0;
            return;
        }
        const std::span<const uint8_t> held(buffer.Data_pu8.get() + buffer.Offset_u32, unread);
        if (c.InTransfer_b8p()) {
            waitBehindTransfer(c, held);
            return;
        }
        if (held.size() < kMessageHeadSize) return;
        const auto head = RMessageHead_Head::read(held);
        if (!head) {
            changeStats([](NetServerStats& s) { ++s.badSign; });
            log_.warnEvery(30s, "console %s: no message sign, connection closed", c.IP_s8p().c_str());
            c.Close();
            return;
        }
        const uint32_t size = head->Head_r.Size_u32;
        if (size > settings_.maxMessageSize || size < kMessageHeadSize) {
            changeStats([](NetServerStats& s) { ++s.oversize; });
            log_.warnEvery(30s, "console %s: message size %u outside 24..%u, connection closed",
                           c.IP_s8p().c_str(), size, settings_.maxMessageSize);
            c.Close();
            return;
        }
        c.RefreshHeartTime();
        if (held.size() < size) return;
        const Msg m{*head, held.first(size)};
        const Step step = head->MainType_e8 == kMainFile && head->SubType_e16 == 2301
                              ? startUpload(c, m, buffer)
                              : dispatch(c, m);
        if (step == Step::Close) {
            c.Close();
            return;
        }
        // A handler that closed the connection itself (an empty depot, a bad
        // file request) emptied this buffer with it: nothing held is left to read.
        if (!c.ActiveEx_b8p()) return;
        if (step == Step::StopReading) {
            changeState(c, [](ConnectionState& s) { s.stopped = true; });
            return;
        }
        if (stateOf(c).upload) return;  // the upload took the rest of the buffer
        buffer.Offset_u32 += size;
    }
}

// A transfer writes its stream on the connection by itself; an answer to a
// later request would land inside it (two pipelined 2210s used to give two
// broken files). The requests stay in the buffer until the transfer ends.
void TNetServer::waitBehindTransfer(TConnector_TCP& c, std::span<const uint8_t> held) {
    size_t waiting = 0;
    for (size_t at = 0; held.size() - at >= kMessageHeadSize; ++waiting) {
        const uint32_t size = netserver::u32At(held, at + 4);
        if (size < kMessageHeadSize || size > held.size() - at) break;
        at += size;
    }
    if (waiting <= settings_.maxRequestsBehindTransfer) return;
    changeStats([](NetServerStats& s) { ++s.behindTransfer; });
    log_.warnEvery(30s, "console %s: more than %zu requests wait behind a transfer, connection closed",
                   c.IP_s8p().c_str(), settings_.maxRequestsBehindTransfer);
    c.Close();
}

TNetServer::Step TNetServer::dispatch(TConnector_TCP& c, const Msg& m) {
    try {
        switch (m.head.MainType_e8) {
            case kMainSession: return session(c, m);
            case kMainQuery: return query(c, m);
            case kMainCommand: return command(c, m);
            case kMainFile: return fileRequest(c, m);
            case kMainForward: c.RefreshHeartTime(); return Step::Next;  // key-frame acknowledgements
            default: return Step::Next;
        }
    } catch (const std::exception& e) {
        log_.error("console %s: MainType %u SubType %u failed: %s", c.IP_s8p().c_str(), m.head.MainType_e8,
                   m.head.SubType_e16, e.what());
        return Step::Next;
    }
}

// A side connection becomes that login's by presenting its id; a connection
// that already belongs to a login never acts for another.
bool TNetServer::authorised(TConnector_TCP& c, const Msg& m, LoginIdAt where) {
    const uint64_t own = connectionLogin(c);
    uint64_t id = own;
    if (where == LoginIdAt::Byte24) {
        id = m.data.size() >= 32 ? u64At(m.data, 24) : 0;
        if (own != 0 && id != own) id = 0;
    }
    const bool ok = id != 0 && links_.findLoginer && links_.findLoginer(id);
    if (!links_.findLoginer) noteUnwired("findLoginer");
    if (ok) {
        if (own == 0) changeState(c, [id](ConnectionState& s) { s.loginId = id; });
        return true;
    }
    changeStats([](NetServerStats& s) { ++s.unauthorised; });
    log_.warnEvery(30s, "console %s: MainType %u SubType %u without a login, refused", c.IP_s8p().c_str(),
                   m.head.MainType_e8, m.head.SubType_e16);
    return false;
}

uint64_t TNetServer::connectionLogin(TConnector_TCP& c) { return stateOf(c).loginId; }

TNetServer::ConnectionState TNetServer::stateOf(TConnector_TCP& c) {
    std::lock_guard lock(mutex_);
    auto it = states_.find(&c);
    return it == states_.end() ? ConnectionState{} : it->second;
}

netserver::HostLoginInfo TNetServer::hostInfo() {
    if (!links_.hostInfo) return {};
    return links_.hostInfo();
}

bool TNetServer::sendWhole(TConnector_TCP& c, std::span<const uint8_t> bytes, uint32_t timeoutMs) {
    return !bytes.empty() && c.SendBuf_AppointSize(bytes.data(), static_cast<int>(bytes.size()), timeoutMs);
}

void TNetServer::noteUnwired(const char* link) {
    changeStats([](NetServerStats& s) { ++s.unwired; });
    log_.warnEvery(60s, "link %s is not wired: the request does nothing", link);
}

bool TNetServer::fromLoopback(TConnector_TCP& c) const {
    return (ntohl(c.Addr_u32p()) >> 24) == 127;
}
