/*
 * Keeps the list of receivers on the network and the connections to them. One thread broadcasts
 * searches and sends heartbeats; answers arrive on the datagram listener, whose handler puts
 * receivers in the list. A second thread logs in to the entry at the front, and a new entry goes
 * to the front, so the latest one found gets the login. CS_tm guards the list and the receivers'
 * Info_r, while DropConnections is the common way back to a logged-out state. Remote input comes
 * in through the same listener and is matched against the running share.
 */
#include "sharing/sender/qdmx_manager.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "common/base/bytes.h"
#include "common/net/udp_server.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "sharing/base/arithmetic_function.h"
#include "sharing/sender/sender_heads.h"

namespace sender {
namespace {

const platform::Log gLog("qdmx");

constexpr uint32_t kConnectTimeoutMs = 4000;
constexpr uint32_t kLoginSendTimeoutMs = 4000;
constexpr uint32_t kLoginReplyPauseMs = 500;
constexpr uint32_t kLoginReplyTimeoutMs = 4000;
constexpr uint32_t kHeartTimeoutMs = 2000;
constexpr uint32_t kHotKeyTimeoutMs = 2000;
constexpr uint32_t kHotKeySize = 32;

std::vector<std::string> machineAddresses() {
    std::vector<std::string> all;
    sharing::TArithmeticFunction::GetLocalIpList(&all);
    std::erase_if(all, [](const std::string& ip) { return ip.rfind("127.", 0) == 0; });
    return all;
}

bool signedBy(const RMessageHead_Head& head, uint16_t sender, uint16_t receiver) {
    return head.Sender_e16 == sender && head.Recevier_e16 == receiver;
}

}  // namespace

RQDMXInfo_Ex::RQDMXInfo_Ex()
    : ClientSocket_CMD_t(new sharing::TClientSocket_TCP), ClientSocket_DVS_t(new sharing::TClientSocket_TCP) {
    ClientSocket_CMD_t->Data_pc = this;
    ClientSocket_DVS_t->Data_pc = this;
    // The head and the packet of a frame go as two writes: under Nagle's rule
    // the packet would wait for the head's (delayed) acknowledgement.
    ClientSocket_DVS_t->SetNoDelay_b8p(true);
}

RQDMXInfo_Ex::~RQDMXInfo_Ex() {
    // Event threads may still hold a socket: Free destroys it later.
    ClientSocket_CMD_t->Close();
    ClientSocket_CMD_t->Free();
    ClientSocket_DVS_t->Close();
    ClientSocket_DVS_t->Free();
}

TQDMX_Manager::TQDMX_Manager(Links links) : links_(std::move(links)) {
    reach_->manager = this;
    // The default sink comes in only when both callbacks are unset; a sink with just one of them
    // is used as given.
    if (!links_.input.move && !links_.input.key) links_.input = desktopInputSink();
    if (!links_.primaryArea) links_.primaryArea = [] { return primaryMonitorArea(); };
    if (!links_.name) links_.name = [] { return std::u16string(); };
    LocalAddresses_m = links_.localAddresses ? links_.localAddresses() : machineAddresses();
    ManyAddresses_b8m = LocalAddresses_m.size() >= 2;
    // A failure here is not final, since SearchQDMX tries again before each search.
    OpenListener();

    if (links_.capturer) links_.capturer->OnPrevCapture = [this](bool& can) { DoPrevCapture(can); };
    if (links_.encoder) {
        links_.encoder->OnPrevEncode = [this](bool& can, int8_t& level, bool& key) { DoPrevEncode(can, level, key); };
        links_.encoder->OnFrameEncoded = [this](TAVEncoder& e, const uint8_t* data, int32_t size, int32_t codec,
                                                uint8_t type, int8_t level) {
            DoFrameEncoded(e, data, size, codec, type, level);
        };
    }
    for (auto& head : EncodeFrameHead_arm) head = csrv::REncodedFrameHead{};

    BroadcastSocket_tm.SetPort_u16p(sharing::kPortSearch);
    BroadcastSocket_tm.SetHost_s8p(sharing::kBroadcastEverywhere);
    BroadcastSocket_tm.Open();

    Thread_QDMXSearcher_tm = std::make_unique<sharing::TThreadObject>(true, "qdmx-search");
    Thread_QDMXSearcher_tm->SetOnExecute([this](sharing::TThreadObject& t) { SearcherExecute(t); });
    Thread_QDMXLoginer_tm = std::make_unique<sharing::TThreadObject>(true, "qdmx-login");
    Thread_QDMXLoginer_tm->SetOnExecute([this](sharing::TThreadObject& t) { LoginerExecute(t); });
    // Resumed last: the threads use the list, the sockets and the links set up above.
    Thread_QDMXSearcher_tm->Resume();
    Thread_QDMXLoginer_tm->Resume();
}

TQDMX_Manager::~TQDMX_Manager() {
    // Loops that have no thread object at hand, in SearchQDMX and CheckOnline, watch this flag
    // instead.
    Stopping_b8m = true;
    Thread_QDMXSearcher_tm->RequestStop();
    Thread_QDMXLoginer_tm->RequestStop();
    Thread_QDMXSearcher_tm.reset();
    Thread_QDMXLoginer_tm.reset();
    if (Server_SearchQDMX_tm) Server_SearchQDMX_tm->Close();
    {
        std::lock_guard lock(CS_tm);
        for (auto& entry : List_QDMXInfoEx_tm) entry->ClientSocket_CMD_t->Close();
    }
    {
        std::unique_lock lock(reach_->mutex);  // waits for a control handler in progress
        // Sockets may outlive the manager, and their read handlers share ownership of reach_; from
        // here on they find null and do nothing.
        reach_->manager = nullptr;
    }
    // Nothing can start the capture any more.
    if (links_.capturer) {
        links_.capturer->StopCapture();
        links_.capturer->OnPrevCapture = nullptr;
    }
    if (links_.encoder) {
        links_.encoder->OnPrevEncode = nullptr;
        links_.encoder->OnFrameEncoded = nullptr;
    }
}

// Announcements and remote input.

bool TQDMX_Manager::OpenListener() {
    std::lock_guard lock(CS_Listen_tm);
    if (Server_SearchQDMX_tm && Server_SearchQDMX_tm->Active_b8p()) return true;
    // With several addresses the port is a fixed one, so that a receiver
    // answering through any adapter finds it; one wildcard socket serves all.
    const uint16_t port = ManyAddresses_b8m ? kListenPortManyAddresses
                                            : sharing::TArithmeticFunction::GetIdlePort(kListenBasePort, 1);
    if (port == 0) {
        gLog.warn("no idle datagram port from %u: receivers cannot answer the search", kListenBasePort);
        return false;
    }
    auto server = std::make_unique<TServerSocket_UDP>();
    server->SetPort_u16p(port);
    server->OnRead_fm = [this](uint32_t, uint8_t* data, uint32_t size, sockaddr_in& peer) {
        HandleUDPRead(data, size, peer);
    };
    if (!server->Open(true)) {
        gLog.warn("datagram port %u does not open; tried again at the next search", port);
        return false;
    }
    // Stored only once it is open; a failed attempt is destroyed on return and leaves
    // ListenPort_u16m as it was. The port is kept for the searches and logins, which tell it to
    // the receivers.
    Server_SearchQDMX_tm = std::move(server);
    ListenPort_u16m = port;
    return true;
}

void TQDMX_Manager::HandleUDPRead(const uint8_t* data, uint32_t size, const sockaddr_in& peer) {
    const std::span<const uint8_t> datagram(data, size);
    const auto head = RMessageHead_Head::read(datagram);
    // Anything unreadable or addressed to another component is dropped without an answer.
    if (!head || head->Recevier_e16 != kComponentSharingSender) return;
    if (head->MainType_e8 == kMainQuery && head->SubType_e16 == sharing::kSubAnnounce) {
        if (const auto announcement = sharing::RMessage_Announcement::read(datagram)) AddQDMX(announcement->Info_r);
    } else if (head->MainType_e8 == kMainCommand &&
               (head->SubType_e16 == sharing::kSubRemoteMouse || head->SubType_e16 == sharing::kSubRemoteKey)) {
        HandleRemoteInput(datagram, peer);
    }
}

void TQDMX_Manager::HandleRemoteInput(std::span<const uint8_t> datagram, const sockaddr_in& peer) {
    // Only the receiver being shared to may drive this desktop, and only from
    // the address its control connection comes from.
    const PRQDMXInfo_Ex current = CurrentQDMX_prm.load();
    // ControlPeer_u32 is set by Login and zeroed by LogOut; both sides of the comparison are in
    // network byte order, so neither is converted.
    if (!current || !current->Sharing_b8 || current->ControlPeer_u32 != peer.sin_addr.s_addr) {
        ++inputRefused_;
        return;
    }
    const auto result = ExecuteRemoteInput(datagram, links_.primaryArea(), links_.input);
    if (result == RemoteInputResult::Executed)
        ++inputExecuted_;
    else
        ++inputMalformed_;
}

RRemoteInputStats TQDMX_Manager::RemoteInputStats() const {
    return {inputExecuted_.load(), inputRefused_.load(), inputMalformed_.load()};
}

// The list.

PRQDMXInfo_Ex TQDMX_Manager::NewEntryLocked(const RQDMXInfo& info) {
    // The caller holds CS_tm, as both AddQDMX overloads do.
    auto entry = std::make_unique<RQDMXInfo_Ex>();
    entry->Info_r = info;
    entry->ClientSocket_CMD_t->SetIP_s8p(info.IP_ac8);
    entry->ClientSocket_CMD_t->SetPort_u16p(info.Port_Cmd_u16);
    // The handler captures reach_ and not the manager, because the socket can outlive it. The
    // shared lock lets several receivers' handlers run together while holding off the destructor,
    // which takes it exclusively.
    entry->ClientSocket_CMD_t->OnRead_fm = [reach = reach_](::TClientSocket_TCP& s) {
        std::shared_lock lock(reach->mutex);
        if (reach->manager) reach->manager->HandleCMDRead(static_cast<sharing::TClientSocket_TCP&>(s));
    };
    entry->ClientSocket_DVS_t->SetIP_s8p(info.IP_ac8);
    // A newly found receiver always takes over the login: a running share ends.
    if (const PRQDMXInfo_Ex current = CurrentQDMX_prm.load()) DropConnections(*current);
    const PRQDMXInfo_Ex added = entry.get();
    // LoginFirst looks at index 0 only. The insertion moves the owning pointers, not the entries,
    // so pointers handed out earlier stay valid.
    List_QDMXInfoEx_tm.insert(List_QDMXInfoEx_tm.begin(), std::move(entry));
    return added;
}

// Matches by address first and by id second. A known address with the same command port only gets
// its info refreshed and keeps its connection; a changed port, say 5000 to 5001, or a known id at
// a new address drops the connection so that LoginerExecute builds a new one. Anything else
// becomes a new entry.
void TQDMX_Manager::AddQDMX(const RQDMXInfo& QDMXInfo_ri) {
    std::lock_guard lock(CS_tm);
    const auto known = [&](auto match) {
        auto it = std::find_if(List_QDMXInfoEx_tm.begin(), List_QDMXInfoEx_tm.end(),
                               [&](const auto& e) { return match(e->Info_r); });
        return it == List_QDMXInfoEx_tm.end() ? nullptr : it->get();
    };
    const auto overwrite = [&](RQDMXInfo_Ex& entry, bool reconnect) {
        entry.Info_r = QDMXInfo_ri;
        if (!reconnect) return;
        // The loginer connects again, to the new address or port.
        DropConnections(entry);
        entry.ClientSocket_CMD_t->SetIP_s8p(QDMXInfo_ri.IP_ac8);
        entry.ClientSocket_CMD_t->SetPort_u16p(QDMXInfo_ri.Port_Cmd_u16);
        entry.ClientSocket_DVS_t->SetIP_s8p(QDMXInfo_ri.IP_ac8);
    };
    if (RQDMXInfo_Ex* entry = known([&](const RQDMXInfo& i) { return i.IP_ac8 == QDMXInfo_ri.IP_ac8; })) {
        overwrite(*entry, entry->Info_r.Port_Cmd_u16 != QDMXInfo_ri.Port_Cmd_u16);
        return;
    }
    if (RQDMXInfo_Ex* entry = known([&](const RQDMXInfo& i) { return i.ID_u64 == QDMXInfo_ri.ID_u64; })) {
        overwrite(*entry, true);  // the address differs, as step one did not match
        return;
    }
    NewEntryLocked(QDMXInfo_ri);
}

void TQDMX_Manager::AddQDMX(const std::string& QDMX_Addr_s8i) {
    if (QDMX_Addr_s8i.empty()) return;
    std::lock_guard lock(CS_tm);
    for (const auto& entry : List_QDMXInfoEx_tm)
        if (entry->Info_r.IP_ac8 == QDMX_Addr_s8i) return;
    RQDMXInfo typedIn;  // id 0 until the login tells it
    typedIn.Port_Cmd_u16 = sharing::kPortControl;
    typedIn.IP_ac8 = QDMX_Addr_s8i;
    NewEntryLocked(typedIn);
}

PRQDMXInfo_Ex TQDMX_Manager::GetQDMX(uint64_t ID_u64i) {
    std::lock_guard lock(CS_tm);
    for (const auto& entry : List_QDMXInfoEx_tm)
        if (entry->Info_r.ID_u64 == ID_u64i) return entry.get();
    return nullptr;
}

// Null past the end is what stops the loops in CheckOnline and SendNameUpdate. The lock is
// released between their steps, so an insertion at the front shifts the entries: one may be
// visited twice and the new one only on the next pass.
PRQDMXInfo_Ex TQDMX_Manager::GetQDMX_ByIndex(uint32_t Index_u32i) {
    std::lock_guard lock(CS_tm);
    return Index_u32i < List_QDMXInfoEx_tm.size() ? List_QDMXInfoEx_tm[Index_u32i].get() : nullptr;
}

size_t TQDMX_Manager::Count() {
    std::lock_guard lock(CS_tm);
    return List_QDMXInfoEx_tm.size();
}

RQDMXInfo TQDMX_Manager::InfoOf(const RQDMXInfo_Ex& entry) {
    std::lock_guard lock(CS_tm);
    return entry.Info_r;
}

void TQDMX_Manager::SetConfigUpdated(bool Update_b8i) {
    std::lock_guard lock(CS_Update_tm);
    ConfigUpdated_b8m = Update_b8i;
}

bool TQDMX_Manager::TakeConfigUpdated() {
    std::lock_guard lock(CS_Update_tm);
    // Read and cleared in one step, so an update set meanwhile is kept for the next pass; several
    // set before one pass lead to a single message per receiver.
    return std::exchange(ConfigUpdated_b8m, false);
}

// Search and keep-alive.

void TQDMX_Manager::SearchQDMX() {
    if (!OpenListener()) return;  // nobody could hear the answers
    const auto search =
        senderHead(kMainQuery, sharing::kSubSearch, kMessageHeadSize, 0, 1, int32_t(ListenPort_u16m.load())).bytes();
    if (!ManyAddresses_b8m) {
        BroadcastSocket_tm.Open();
        BroadcastSocket_tm.SendBuffer(search.data(), int32_t(search.size()));
        return;
    }
    // One search per local address, with the socket reopened for each. The 50 ms pause makes three
    // addresses take at least 150 ms, hence the stop check in each round.
    for (const auto& address : LocalAddresses_m) {
        if (Stopping_b8m) return;
        BroadcastSocket_tm.Close();
        BroadcastSocket_tm.SetHost_s8p(address);
        BroadcastSocket_tm.Open();
        BroadcastSocket_tm.SendBuffer(search.data(), int32_t(search.size()));
        platform::Sleep(50);
    }
}

void TQDMX_Manager::LogOut(RQDMXInfo_Ex& entry) {
    entry.Logined_b8 = false;
    // A zero peer also makes HandleRemoteInput refuse datagrams until the next login.
    entry.ControlPeer_u32 = 0;
    entry.ClientSocket_CMD_t->Close();
}

// Ends login and share together. It takes none of the manager's locks itself, so AddQDMX can call
// it with CS_tm held and Login or CheckOnline without.
void TQDMX_Manager::DropConnections(RQDMXInfo_Ex& entry) {
    LogOut(entry);
    entry.Sharing_b8 = false;
    entry.ShareToViewerID_u64 = 0;
    entry.ClientSocket_DVS_t->Close();
    PRQDMXInfo_Ex expected = &entry;
    // Clears the current receiver only if it is this one, so dropping another entry leaves a
    // running share alone.
    CurrentQDMX_prm.compare_exchange_strong(expected, nullptr);
}

bool TQDMX_Manager::SendHeart(RQDMXInfo_Ex& entry) {
    if (!entry.ClientSocket_CMD_t->Active_b8p()) return false;
    const auto heart = senderHead(kMainForward, sharing::kSubHeartbeat, kMessageHeadSize, 0, 0).bytes();
    return entry.ClientSocket_CMD_t->SendBuf_AppointSize(heart.data(), int32_t(heart.size()), kHeartTimeoutMs);
}

void TQDMX_Manager::CheckOnline() {
    for (uint32_t i = 0;; ++i) {
        const PRQDMXInfo_Ex entry = GetQDMX_ByIndex(i);
        if (!entry || Stopping_b8m) return;
        if (!entry->Logined_b8) continue;
        if (!entry->ClientSocket_CMD_t->Active_b8p() || !SendHeart(*entry)) DropConnections(*entry);
        platform::Sleep(1);
    }
}

// Sleeps in short steps so that a stop request is seen early: 101 steps of 10 ms pause about a
// second but react within roughly 10 ms. False means the thread must leave.
bool TQDMX_Manager::PauseUnlessTerminated(sharing::TThreadObject& thread, int count, uint32_t ms) {
    for (int i = 0; i < count; ++i) {
        if (thread.Terminated()) return false;
        platform::Sleep(ms);
    }
    return !thread.Terminated();
}

void TQDMX_Manager::SearcherExecute(sharing::TThreadObject& thread) {
    while (!thread.Terminated()) {
        try {
            // Each round gives receivers about a second to answer before the heartbeats and about
            // another before the next search; an exception ends the round, not the thread.
            SearchQDMX();
            if (!PauseUnlessTerminated(thread, 101, 10)) return;
            CheckOnline();
            if (!PauseUnlessTerminated(thread, 101, 10)) return;
        } catch (...) {
        }
    }
}

// Login.

std::vector<uint8_t> TQDMX_Manager::LoginMessage(uint16_t subType, int32_t value, uint64_t receiverId) {
    std::u16string name = links_.name();
    // NUL-terminated within its 32 characters.
    name = name.substr(0, std::min(name.find(u'\0'), sharing::kSharerNameCharacters - 1));
    sharing::RMessage_SharerLogin message = sharing::makeLogin(receiverId, links_.localId, 0, name, 0);
    // Login and name update share one layout; the subtype picks the main type, and the value is
    // the listener's port for a login and 0 for an update.
    message.Head_r = senderHead(subType == sharing::kSubLogin ? kMainSession : kMainQuery, subType,
                                sharing::kSharerLoginSize, 0, 1, value);
    return message.bytes();
}

// Connects, sends the login and waits for the reply in the calling thread. A failure leaves
// Logined_b8 false, so LoginFirst tries again while the entry is at the front.
bool TQDMX_Manager::Login(RQDMXInfo_Ex& entry) {
    auto& socket = *entry.ClientSocket_CMD_t;
    if (entry.Logined_b8 && socket.Active_b8p()) return true;
    // A new login starts with the receiver knowing nothing of a share.
    DropConnections(entry);
    // Copied so that the lock is not held through the connect and the reply, which can take
    // seconds.
    const RQDMXInfo info = InfoOf(entry);
    socket.SetIP_s8p(info.IP_ac8);
    socket.SetPort_u16p(info.Port_Cmd_u16);
    if (!socket.Open(false, kConnectTimeoutMs)) return false;
    const auto login = LoginMessage(sharing::kSubLogin, int32_t(ListenPort_u16m.load()), info.ID_u64);
    if (!socket.SendBuf_AppointSize(login.data(), int32_t(login.size()), kLoginSendTimeoutMs)) {
        socket.Close();
        return false;
    }
    platform::Sleep(kLoginReplyPauseMs);
    std::vector<uint8_t> reply(sharing::kSharerLoginSize);
    if (!socket.Receive_AppointSizeData(reply.data(), int32_t(reply.size()), kLoginReplyTimeoutMs)) {
        socket.Close();
        return false;
    }
    const auto head = RMessageHead_Head::read(reply);
    if (!head || head->MainType_e8 != kMainSession || head->SubType_e16 != sharing::kSubLoginAccepted ||
        !signedBy(*head, kComponentShareReceiver, kComponentSharingSender)) {
        gLog.warn("%s:%u answered the login with %u/%u", info.IP_ac8.c_str(), info.Port_Cmd_u16,
                  head ? head->MainType_e8 : 0, head ? head->SubType_e16 : 0);
        socket.Close();
        return false;
    }
    // The reply's size field is not examined: read it as the 112 bytes it is.
    common::ByteWriter sized(reply);
    sized.patchU32(4, uint32_t(sharing::kSharerLoginSize));
    const auto accepted = sharing::RMessage_SharerLogin::read(reply);
    if (!accepted) {
        socket.Close();
        return false;
    }
    const uint64_t id = accepted->ReceiverID_u64;
    const uint64_t context = accepted->Context_u64;
    {
        // Replaces the 0 of a receiver added by address alone, after which GetQDMX can find it by
        // id.
        std::lock_guard lock(CS_tm);
        entry.Info_r.ID_u64 = id;
    }
    entry.Context_Login_u64 = context;
    entry.Context_Share_u64 = 0;
    entry.ControlPeer_u32 = socket.AddrIn_rp().sin_addr.s_addr;
    // Bytes left from an earlier connection would be put in front of this one's first message.
    entry.Buffer_CMD_t.ClearData();
    entry.Logined_b8 = true;
    // Started last: the reply above is read directly from the socket, and control messages should
    // meet an entry whose login state is already in place.
    socket.Active_SigleEventThread();
    gLog.info("logged in to %s:%u", info.IP_ac8.c_str(), info.Port_Cmd_u16);
    return true;
}

void TQDMX_Manager::LoginFirst() {
    const PRQDMXInfo_Ex first = GetQDMX_ByIndex(0);
    if (!first || (first->Logined_b8 && first->ClientSocket_CMD_t->Active_b8p())) return;
    if (Stopping_b8m) return;
    Login(*first);
}

void TQDMX_Manager::SendNameUpdate() {
    for (uint32_t i = 0;; ++i) {
        const PRQDMXInfo_Ex entry = GetQDMX_ByIndex(i);
        if (!entry) return;
        if (!entry->Logined_b8 || !entry->ClientSocket_CMD_t->Active_b8p()) continue;
        const auto update = LoginMessage(sharing::kSubNameUpdate, 0, InfoOf(*entry).ID_u64);
        entry->ClientSocket_CMD_t->SendBuf(update.data(), int32_t(update.size()));
    }
}

void TQDMX_Manager::LoginerExecute(sharing::TThreadObject& thread) {
    while (!thread.Terminated()) {
        try {
            LoginFirst();
            if (thread.Terminated()) return;
            // Taking the flag with nobody logged in loses nothing, since each login sends the name
            // as it is then.
            if (TakeConfigUpdated()) SendNameUpdate();
            // 21 steps of 20 ms: about 420 ms between passes, which is also the wait before a
            // failed login is repeated.
            if (!PauseUnlessTerminated(thread, 21, 20)) return;
        } catch (...) {
        }
    }
}

bool TQDMX_Manager::DoButtonPressEvent(PRQDMXInfo_Ex QDMXInfo_Ex_pri) {
    if (!QDMXInfo_Ex_pri || !QDMXInfo_Ex_pri->Logined_b8 || !QDMXInfo_Ex_pri->ClientSocket_CMD_t->Active_b8p())
        return false;
    std::vector<uint8_t> out;
    common::ByteWriter w(out);
    // The 24-byte head and the 8-byte local id make up the 32 bytes kHotKeySize announces.
    senderHead(kMainCommand, sharing::kSubSenderToHost, kHotKeySize, 0, 0).writeTo(w);
    w.u64(links_.localId);
    return QDMXInfo_Ex_pri->ClientSocket_CMD_t->SendBuf_AppointSize(out.data(), int32_t(out.size()),
                                                                      kHotKeyTimeoutMs);
}

}  // namespace sender
