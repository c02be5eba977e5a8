/*
 * Sets up and tears down the host's sockets and clip thread, and sends messages to the two local
 * peers. The constructor opens the command port, publishes the instance, starts the thread and
 * then opens discovery; a listener or thread that fails to start is logged and the rest carries
 * on. Incoming datagrams arrive through callbacks installed before each listener opens. Messages
 * to a peer pass a check of its login and of the data, then leave through that peer's own client
 * socket.
 */
#include "host/core/port/qfw_message_manager.h"

#include "platform/clock.h"
#include "platform/presence.h"

namespace {
std::atomic<TQFW_MessageManager*> gInstance{nullptr};
}

TQFW_MessageManager::TQFW_MessageManager(TQFW_Environment Environment_ri, CommandPortSettings Settings_ri)
    : env_(std::move(Environment_ri)), settings_(std::move(Settings_ri)) {
    BoundsRect_SubControlor_rm =
        missing_.ask(env_.primaryMonitorBounds, "primary monitor bounds", "the sub-controller's bounds");
    UDPClient_QFW_tm.SetSendBufferSize_n32p(settings_.peerBufferBytes);
    UDPClient_QFW_tm.SetReceiveBufferSize_n32p(settings_.peerBufferBytes);
    UDPClient_BXOG_tm.SetSendBufferSize_n32p(settings_.peerBufferBytes);
    UDPClient_BXOG_tm.SetReceiveBufferSize_n32p(settings_.peerBufferBytes);
    openCommandPort();
    gInstance = this;
    startClipThread();
    openDiscovery();
}

TQFW_MessageManager::~TQFW_MessageManager() {
    TQFW_MessageManager* self = this;
    // Clears the pointer only while it still names this object, so a manager created later stays
    // published. The exchange needs a local variable because it overwrites the expected value when
    // the comparison fails.
    gInstance.compare_exchange_strong(self, nullptr);
    // The listeners go first: their handlers may still reach the clip thread.
    MulticastSocket_UDP_tm.Close();
    UDPServer_tm.Close();
    // The thread object is not deleted here: it deletes itself once detached. The link is null
    // only if startClipThread never made one.
    if (clipLink_) clipLink_->detach([] {});
}

TQFW_MessageManager* TQFW_MessageManager::Instance() { return gInstance.load(); }

void TQFW_MessageManager::openCommandPort() {
    UDPServer_tm.OnRead_fm = [this](uint32_t, uint8_t* data, uint32_t size, sockaddr_in& peer) {
        HandleRead(data, size, peer);
    };
    UDPServer_tm.SetPort_u16p(settings_.commandPort);
    if (!UDPServer_tm.Open(true, settings_.bindIp)) {
        log_.error("command port %s:%u does not open: no peer can log in", settings_.bindIp.c_str(),
                   settings_.commandPort);
        return;
    }
    UDPServer_tm.SetReceiveBufferSize_n32p(settings_.peerBufferBytes);
    UDPServer_tm.SetSendBufferSize_n32p(settings_.peerBufferBytes);
}

void TQFW_MessageManager::openDiscovery() {
    MulticastSocket_UDP_tm.OnClientRead_fm = [this](uint32_t, uint8_t* data, uint32_t size, sockaddr_in& peer) {
        HandleClientRead(data, size, peer);
    };
    MulticastSocket_UDP_tm.SetMulticastPort_u16p(settings_.discoveryPort);
    MulticastSocket_UDP_tm.SetMulticastIP_s8p(settings_.discoveryGroup);
    // Failure here is only a warning, as peers that already know the command port can still use
    // it.
    if (MulticastSocket_UDP_tm.Open()) {
        MulticastSocket_UDP_tm.SetLoopBack_b8p(false);
        MulticastSocket_UDP_tm.SetReceiveBufferSize_n32p(settings_.discoveryBufferBytes);
        MulticastSocket_UDP_tm.SetSendBufferSize_n32p(settings_.discoveryBufferBytes);
    } else {
        log_.warn("discovery on %s:%u does not open: consoles on the network do not find this host",
                  settings_.discoveryGroup.c_str(), settings_.discoveryPort);
    }
    UDPClient_MulticastRespond_tm.SetSendBufferSize_n32p(settings_.discoveryBufferBytes);
    UDPClient_MulticastRespond_tm.SetReceiveBufferSize_n32p(settings_.discoveryBufferBytes);
}

void TQFW_MessageManager::startClipThread() {
    // The link must exist before the thread, which takes it in its constructor. That constructor
    // also reports through started; on failure Thread_ClipCursor_tm stays null, which DoClip and
    // Cliping_b8p rely on.
    clipLink_ = std::make_shared<ClipCursorLink>(this);
    bool started = false;
    auto* thread = new TThread_ClipCursor(clipLink_, settings_.roundMs, started);
    if (!started) {
        TThread::DiscardUnstarted(thread);
        log_.error("the clip-cursor thread does not start: no login time-outs, no list push");
        return;
    }
    Thread_ClipCursor_tm = thread;
}

namespace {
bool refusedData(const uint8_t* data, uint32_t size, bool msg) {
    // The upper limit keeps the senders' later cast to int32_t from turning negative.
    if (!data || size == 0 || size > static_cast<uint32_t>(INT32_MAX)) return true;
    // The sign is read low byte first: bytes 0x34 0x12 would compare as 0x1234. The size test
    // comes before it so that a one-byte message never has data[1] read. With msg false, any
    // non-empty data passes.
    return msg && (size < 2 || (data[0] | data[1] << 8) != kMessageSign);
}
}  // namespace

int32_t TQFW_MessageManager::SendDataToQFW(const uint8_t* Data_pu8i, uint32_t Size_u32i, bool Msg_b8i) {
    if (!QFW_m.Logined_b8 || refusedData(Data_pu8i, Size_u32i, Msg_b8i)) return -1;
    const int32_t sent = UDPClient_QFW_tm.SendBuffer_NOCS(settings_.peerIp, settings_.subControllerPort, Data_pu8i,
                                                          static_cast<int32_t>(Size_u32i));
    // Any negative socket result becomes -1, so callers have a single failure value to test.
    return sent < 0 ? -1 : sent;
}

int32_t TQFW_MessageManager::SendDataToBXOG(const uint8_t* Data_pu8i, uint32_t Size_u32i, bool Msg_b8i) {
    if (!BXOG_m.Logined_b8 || refusedData(Data_pu8i, Size_u32i, Msg_b8i)) return -1;
    const int32_t sent = UDPClient_BXOG_tm.SendBuffer(settings_.peerIp, settings_.controlServerPort, Data_pu8i,
                                                      static_cast<int32_t>(Size_u32i));
    return sent < 0 ? -1 : sent;
}

// Needs no login and checks no sign, since the address comes from the caller. The socket's result
// is passed on unchanged.
int32_t TQFW_MessageManager::SendDataTo(const sockaddr_in& AddrIn_ri, const uint8_t* Data_pu8i, int32_t Size_n32i) {
    if (!Data_pu8i || Size_n32i <= 0) return -1;
    return UDPServer_tm.SendBuffer(AddrIn_ri, Data_pu8i, Size_n32i);
}

void TQFW_MessageManager::Reset_QFW() { QFW_m.reset(); }
void TQFW_MessageManager::Reset_BXOG() { BXOG_m.reset(); }

int32_t TQFW_MessageManager::sendLanguageTo(uint16_t receiver) {
    // Both hooks are asked before either result is tested, so a missing kind does not hide a
    // missing id.
    const auto kind = missing_.ask(env_.languageKind, "language kind", "the language push");
    const auto id = missing_.ask(env_.languageId, "language id", "the language push");
    if (!kind || !id) return -1;
    const Bytes m = languageMessage(receiver, *kind, *id);
    const auto size = static_cast<uint32_t>(m.size());
    return receiver == kComponentSubController ? SendDataToQFW(m.data(), size, true)
                                               : SendDataToBXOG(m.data(), size, true);
}

int32_t TQFW_MessageManager::SendLanguageIDToBXOG() {
    // Tested before the hooks are asked, so nothing is looked up for an absent peer.
    // SendDataToBXOG tests the login again, as it may be reset in between.
    return BXOG_m.Logined_b8 ? sendLanguageTo(kComponentControlServer) : -1;
}

int32_t TQFW_MessageManager::SendLanguageIDToQFW() {
    return QFW_m.Logined_b8 ? sendLanguageTo(kComponentSubController) : -1;
}

int32_t TQFW_MessageManager::RestartQFW_ResetWorkArea() {
    // A login alone is not enough: the sub-controller's window must be present too, otherwise
    // nothing is sent.
    if (!QFW_m.Logined_b8 || !platform::isWindowPresent(settings_.subControllerCaption)) return -1;
    const Bytes m = hostNotice(545, kComponentSubController);
    return SendDataToQFW(m.data(), static_cast<uint32_t>(m.size()), true);
}

int32_t TQFW_MessageManager::Restarttouchconsole_ResetWorkArea() {
    if (!BXOG_m.Logined_b8) return -1;
    const Bytes m = hostNotice(545, kComponentControlServer);
    return SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true);
}

int32_t TQFW_MessageManager::ClipCursorToQFW() {
    if (!QFW_m.Logined_b8 || !platform::isWindowPresent(settings_.subControllerCaption)) return -1;
    const Bytes m = hostNotice(1901, kComponentSubController);
    const int32_t sent = SendDataToQFW(m.data(), static_cast<uint32_t>(m.size()), true);
    // The clip is released only when the whole notice went out. After -1 or a partial send the
    // pointer stays held, so the caller can try again.
    if (sent == static_cast<int32_t>(m.size())) DoClip(false);
    return sent;
}

void TQFW_MessageManager::DoClip(bool Clip_b8i) {
    if (Thread_ClipCursor_tm) Thread_ClipCursor_tm->DoClip(Clip_b8i);
}

bool TQFW_MessageManager::Cliping_b8p() const {
    return Thread_ClipCursor_tm && Thread_ClipCursor_tm->Cliping_b8p();
}

void TQFW_MessageManager::RegisterLoginPush(ELoginPush step, std::function<void()> push) {
    const auto index = static_cast<size_t>(step);
    // A step outside the table is dropped without a log line. Registering a step twice keeps the
    // later function.
    if (index >= kLoginPushCount) return;
    std::lock_guard lock(pushStepsMutex_);
    pushSteps_[index] = std::move(push);
}

CommandPortStats TQFW_MessageManager::Stats() const {
    const auto& c = counters_;
    // Filled by position, so this order must match the fields of CommandPortStats; a new counter
    // goes in the same place in both. Each counter is loaded separately, so the numbers may be a
    // few datagrams apart while the listeners run.
    return {c.Truncated, c.Oversized, c.WrongSign, c.GateClosed, c.NotLoggedIn,      c.UnknownPeer,
            c.Refused,   c.Posted,    c.Unrouted,  c.Short,      c.DiscoveryIgnored, c.DiscoveryAnswered};
}
