/*
 * Accepts senders on a control port and a data port and shows their video in the viewers' windows.
 * A login creates or renews a sender's record and ties the connector to it by a binding number;
 * later reads on either port find the record by that number. Starts and stops run on one worker
 * thread for each sender, because they wait for answers that the control handler delivers. Frames
 * pass from the data connection through the splitter and the decoder to the drawing surface. CS_tm
 * guards the lists and maps, streamMutex a share's stream state, and one more thread renews lost
 * data connections and drops silent senders.
 */
#include "sharing/receiver/sharer_manager.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "common/net/socket_util.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/window_geometry.h"

namespace receiver {
namespace {

using namespace sharing;

const platform::Log gLog("castreceiver");

constexpr uint32_t kSendTimeoutMs = 4000;
constexpr uint32_t kDataAnswerTimeoutMs = 2000;
// 101 tries are a wait of about 4 s (101 * 40 = 4040 ms), 201 tries about 8 s.
constexpr int kAnswerTries = 101;       // x 40 ms: the sender's 2401 and its data connection
constexpr int kStopTries = 201;         // x 40 ms: the sender's answer to a stop
constexpr int kReaderLeaveTries = 101;  // x 40 ms: the data handler leaving after a close
constexpr uint32_t kPollMs = 40;
constexpr uint64_t kFlowHeartMs = 3000;
constexpr uint64_t kRerequestHeartMs = 7000;
constexpr uint64_t kSilentMs = 10000;
constexpr int kControlTimeoutSeconds = 60;
constexpr int kDataTimeoutSeconds = 8;
constexpr int kFailedTimeoutSeconds = 2;
constexpr int kFailedLoginTimeoutSeconds = 5;
constexpr int kDataReceiveBuffer = 4 << 20;
constexpr uint32_t kViewerQueryTimeoutMs = 5000;

uint64_t now() { return platform::GetTickCount64(); }

// Polls until done() holds or the tries are used up (or abort() holds); the final done().
template <class Done, class Abort>
bool pollFor(int tries, Done done, Abort abort) {
    // The condition is tested before each sleep, so one that holds already costs no wait. An abort
    // ends the wait but does not decide the result: a condition that came true in the meantime
    // still counts.
    for (int i = 0; i < tries && !done() && !abort(); ++i) platform::Sleep(kPollMs);
    return done();
}

bool usableHandle(uint64_t id) { return id != 0 && id != ~uint64_t(0); }

}  // namespace

// --- worker ----------------------------------------------------------------

TSharerWorker::TSharerWorker() : thread_([this] { run(); }) {}

TSharerWorker::~TSharerWorker() { stop(); }

// After stop() a job is dropped silently, so a caller cannot count on its job being run.
void TSharerWorker::post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
    wake_.notify_one();
}

// Queued jobs are discarded, but a running one is not interrupted: the join waits for it. A job
// must therefore not stop its own worker.
void TSharerWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
        wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
}

void TSharerWorker::run() {
    for (;;) {
        // The job is taken out under the lock and run without it, so post() does not block while a
        // start or stop waits for seconds.
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // An exception that left the thread function would end the whole program; caught here, it
        // costs only this job.
        try {
            job();
        } catch (const std::exception& e) {
            gLog.warn("share command failed: %s", e.what());
        }
    }
}

// --- links and records -----------------------------------------------------

void TBoundLink::bind(TConnector_TCP& connector, int32_t number) {
    // The number goes in before the pointer, so a thread that already sees the new connector also
    // compares it with the new number.
    number_ = number;
    connector_ = &connector;
}

void TBoundLink::clear() {
    // The pointer goes first: -1 is also the number of a connector that has not logged in, and
    // clearing the number first could let such a connector match for a moment.
    connector_ = nullptr;
    number_ = -1;
}

// The pointer alone does not do, because a connector object serves later connections too; the
// number tells which of them was bound.
bool TBoundLink::is(const TConnector_TCP& connector) const {
    return connector_.load() == &connector && connector.ReserveInt_n32c == number_.load();
}

// The pointer is loaded once, so the object tested is the object returned. The answer holds for
// the moment only, since the connection can close right after; callers ask again at each use
// instead of keeping the pointer.
TConnector_TCP* TBoundLink::live() const {
    TConnector_TCP* c = connector_.load();
    if (!c || c->ReserveInt_n32c != number_.load() || !c->ActiveEx_b8p()) return nullptr;
    return c;
}

std::u16string RYKF_SharerInfo::name() const {
    std::lock_guard lock(nameMutex_);
    return SharerName_ac16;
}

void RYKF_SharerInfo::setName(std::u16string_view name) {
    std::lock_guard lock(nameMutex_);
    SharerName_ac16 = std::u16string(name);
}

uint32_t RYKF_SharerInfo::peerAddress() const {
    const TConnector_TCP* c = Connector_Cmd_t.live();
    return c ? c->Addr_u32p() : 0;
}

// --- manager ---------------------------------------------------------------

TManager_DesktopSharer::TManager_DesktopSharer(uint64_t ownId, SendToHost sendToHost, RManagerPorts ports)
    : ownId_(ownId), sendToHost_(std::move(sendToHost)), ports_(ports) {
    // Connect and disconnect need nothing: a binding ends with its connector's next accept.
    ServerSocket_CMD_tm.SetPort_u16p(ports_.control);
    // The handlers are set before the ports open, so the first connection already finds them. A
    // port that does not open is only logged, and Active() then gives false.
    ServerSocket_CMD_tm.OnRead = [this](TConnector_TCP& c) { onControlRead(c); };
    ServerSocket_DVS_tm.SetPort_u16p(ports_.data);
    ServerSocket_DVS_tm.OnRead = [this](TConnector_TCP& c) { onDataRead(c); };
    if (!ServerSocket_CMD_tm.Open(1)) gLog.warn("control port %u does not open", ports_.control);
    if (!ServerSocket_DVS_tm.Open(1)) gLog.warn("data port %u does not open", ports_.data);
    Thread_DetectOnlineSharer_tm = std::thread([this] { detectOnline(); });
}

// The detection thread is joined first, so it can no longer queue requests or drop senders. All
// records are then marked invalid together, which lets the workers' waits run out side by side
// instead of one after another in the loop of FreeSharer calls.
TManager_DesktopSharer::~TManager_DesktopSharer() {
    stop_ = true;
    if (Thread_DetectOnlineSharer_tm.joinable()) Thread_DetectOnlineSharer_tm.join();
    std::vector<PRYKF_SharerInfo> all;
    {
        std::lock_guard lock(CS_tm);
        // Copied because FreeSharer takes CS_tm itself and erases from this list.
        all = List_Sharer_tm;
    }
    for (const auto& s : all) s->Sign_u32 = 0;  // every wait of a worker ends now
    ServerSocket_CMD_tm.Close();
    ServerSocket_DVS_tm.Close();
    for (const auto& s : all) FreeSharer(s);
}

bool TManager_DesktopSharer::Active() const {
    return ServerSocket_CMD_tm.Active_b8p() && ServerSocket_DVS_tm.Active_b8p();
}

uint32_t TManager_DesktopSharer::SharerCount_u32p() const {
    std::lock_guard lock(CS_tm);
    return static_cast<uint32_t>(List_Sharer_tm.size());
}

// The shared pointer keeps the record alive even if the sender is dropped meanwhile, so a caller
// that goes on to use it checks valid().
PRYKF_SharerInfo TManager_DesktopSharer::GetSharer(uint64_t id) const {
    std::lock_guard lock(CS_tm);
    for (const auto& s : List_Sharer_tm)
        if (s->Sharer_ID_u64 == id) return s;
    return nullptr;
}

PRYKF_SharerInfo TManager_DesktopSharer::GetSharerByIndex(int32_t index) const {
    std::lock_guard lock(CS_tm);
    if (index < 0 || static_cast<size_t>(index) >= List_Sharer_tm.size()) return nullptr;
    return List_Sharer_tm[static_cast<size_t>(index)];
}

PRYKF_SharerInfo TManager_DesktopSharer::GetSharer_Sharing(uint64_t viewerId) const {
    std::lock_guard lock(CS_tm);
    for (const auto& s : List_Sharer_tm)
        if (s->Sharing_b8 && s->SharePlayInfo_r.Viewer_ID_u64 == viewerId) return s;
    return nullptr;
}

PRYKF_SharerInfo TManager_DesktopSharer::sharerOf(const TConnector_TCP& connector) const {
    std::lock_guard lock(CS_tm);
    const auto it = bindings_.find(connector.ReserveInt_n32c);
    // Bindings hold records weakly: a number left over from a dropped sender gives null once the
    // record is gone.
    return it == bindings_.end() ? nullptr : it->second.lock();
}

int32_t TManager_DesktopSharer::nextBinding() {
    std::lock_guard lock(CS_tm);
    // The result is positive and so cannot be taken for -1, the mark of a connector without a
    // login.
    if (++nextBinding_ <= 0) nextBinding_ = 1;
    return nextBinding_;
}

sharing::RCastDesktopInfo TManager_DesktopSharer::infoFor(const RYKF_SharerInfo& sharer) const {
    const auto& play = sharer.SharePlayInfo_r;
    RCastDesktopInfo info;
    info.YKFC_ID_u64 = ownId_;
    info.Sharer_ID_u64 = sharer.Sharer_ID_u64;
    info.Viewer_ID_u64 = play.Viewer_ID_u64;
    info.Port_u16 = ports_.data;
    info.FrameRate_u8 = play.FrameRate_u8;
    info.StreamIndex_n8 = play.StreamIndex_n8;
    info.PicWidth_u16 = play.PicWidth_u16;
    info.PicHeight_u16 = play.PicHeight_u16;
    return info;
}

bool TManager_DesktopSharer::sendOnControl(RYKF_SharerInfo& sharer, const std::vector<uint8_t>& bytes,
                                           uint32_t timeoutMs) {
    TConnector_TCP* c = sharer.Connector_Cmd_t.live();
    return c && c->SendBuf_AppointSize(bytes.data(), static_cast<int>(bytes.size()), timeoutMs);
}

// --- control connection ----------------------------------------------------

void TManager_DesktopSharer::onControlRead(TConnector_TCP& connector) {
    if (connector.ReserveInt_n32c == -1) {
        readLogin(connector);
        return;
    }
    const auto sharer = sharerOf(connector);
    // When a sender has logged in anew on another connector, its record is bound there, and the
    // old connection is closed at its next read.
    if (!sharer || !sharer->valid() || !sharer->Connector_Cmd_t.is(connector)) {
        connector.Close();
        return;
    }
    readControlData(connector, sharer);
}

void TManager_DesktopSharer::readLogin(TConnector_TCP& connector) {
    const int waiting = connector.ReceiveLength();
    // Either the first 64 bytes alone or a whole login must be waiting. Other amounts are left in
    // the socket and looked at again on the next read, so a login arriving in pieces is not lost.
    if (waiting != 64 && waiting < static_cast<int>(kSharerLoginSize)) return;
    std::vector<uint8_t> bytes(waiting == 64 ? 64 : kSharerLoginSize);
    if (!connector.Receive_AppointSizeData(bytes.data(), static_cast<int>(bytes.size()), 1000)) {
        connector.Close();
        return;
    }
    const auto head = RMessageHead_Head::read(bytes);
    if (!head) {
        connector.Close();
        return;
    }
    if (head->MainType_e8 != kMainSession) return;  // nothing before a login counts
    // A login whose first 64 bytes came alone: the rest follows on the stream.
    if (bytes.size() == 64 && head->Head_r.Size_u32 == kSharerLoginSize) {
        bytes.resize(kSharerLoginSize);
        if (!connector.Receive_AppointSizeData(bytes.data() + 64, int(kSharerLoginSize - 64), 2000)) {
            connector.Close();
            return;
        }
    }
    const auto login = RMessage_SharerLogin::read(bytes);
    if (head->SubType_e16 != kSubLogin || !login) {
        connector.Close();
        return;
    }
    connector.CancelHeart();

    // A known id keeps its record, key, worker and share state, so a sender that reconnects goes
    // on where it was.
    PRYKF_SharerInfo sharer = GetSharer(login->SharerID_u64);
    const bool fresh = !sharer;
    if (fresh) {
        sharer = std::make_shared<RYKF_SharerInfo>();
        {
            std::lock_guard lock(CS_tm);
            // Record keys and request keys come from the same counter, so the two kinds do not
            // collide.
            sharer->Key_u64 = ++nextKey_;
        }
        sharer->Sharer_ID_u64 = login->SharerID_u64;
        sharer->CmdBuf_t.resize(kCommandBufferSize);
        // The surface is a member of the record, so a raw pointer lives long enough for its
        // callback; a shared one would make the record own itself and stay alive for good.
        RYKF_SharerInfo* raw = sharer.get();
        sharer->SharePlayInfo_r.Direct3D_t.SetOnResize_PlayWindow(
            [this, raw](uint16_t w, uint16_t h, uint64_t) { onResize(*raw, w, h); });
    }
    sharer->UDPServerPort_u16 = static_cast<uint16_t>(login->Head_r.Value_n32 & 0xFFFF);
    sharer->LoginTime_u64 = sharer->HeartTime_u64 = now();

    const auto accept = makeLoginAccepted(*login, ownId_, sharer->Key_u64).bytes();
    // The answer goes out before anything is bound or listed, so a new sender that cannot be
    // answered leaves no record behind.
    if (!connector.SendBuf_AppointSize(accept.data(), static_cast<int>(accept.size()), kSendTimeoutMs)) {
        connector.ResetTimeOut(kFailedLoginTimeoutSeconds);
        connector.Close();
        return;
    }
    if (sharer->name() != login->Name_ac16) sharer->setName(login->Name_ac16);

    const int32_t number = nextBinding();
    {
        // Entered under one lock, so post() finds a worker for each listed sender.
        std::lock_guard lock(CS_tm);
        bindings_[number] = sharer;
        if (fresh) {
            List_Sharer_tm.push_back(sharer);
            workers_[sharer->Key_u64] = std::make_unique<TSharerWorker>();
        }
    }
    // The connector gets the number once the map knows it, since a read with an unknown number
    // closes the connection. Bytes held from an earlier connection are dropped before the new one
    // becomes live.
    connector.ReserveInt_n32c = number;
    sharer->CmdHeld = 0;
    sharer->Connector_Cmd_t.bind(connector, number);
    connector.ResetTimeOut(kControlTimeoutSeconds);
}

// Appends what arrived to the bytes held, handles each complete message and moves the rest to the
// front. With 100 bytes held and a first message of 64, that one is handled and the remaining 36
// stay for the next read unless they form a whole message too.
void TManager_DesktopSharer::readControlData(TConnector_TCP& connector, const PRYKF_SharerInfo& sharer) {
    auto& buf = sharer->CmdBuf_t;
    size_t& held = sharer->CmdHeld;
    if (held < buf.size()) {
        const int n = connector.ReceiveBuf(buf.data() + held, static_cast<int>(buf.size() - held));
        if (n > 0) held += static_cast<size_t>(n);
    }
    size_t begin = 0;
    for (;;) {
        // Resynchronise on the sign; a lone first byte of it may be completed later.
        while (held - begin >= 2 && !(buf[begin] == (kMessageSign & 0xFF) && buf[begin + 1] == (kMessageSign >> 8)))
            ++begin;
        if (held - begin < kMessageHeadSize) break;
        // Little-endian size of the whole message, head included: the bytes 40 01 00 00 (hex) give
        // 0x140 = 320.
        const auto size = static_cast<size_t>(buf[begin + 4] | buf[begin + 5] << 8 | buf[begin + 6] << 16 |
                                              static_cast<uint32_t>(buf[begin + 7]) << 24);
        // A size below the head's would not move the loop past this message, and one above the
        // buffer could never be completed.
        if (size < kMessageHeadSize || size > buf.size()) {
            gLog.warnEvery(std::chrono::seconds(30), "control message of %zu bytes: the connection is closed", size);
            held = 0;
            connector.Close();
            return;
        }
        if (held - begin < size) break;
        handleControlMessage(connector, sharer, std::span<const uint8_t>(buf).subspan(begin, size));
        begin += size;
        // Returns without touching held, because after a new login that count belongs to the new
        // connection.
        if (!sharer->Connector_Cmd_t.is(connector)) return;  // rebound or freed meanwhile
    }
    if (held - begin == 1 && buf[begin] != (kMessageSign & 0xFF)) begin = held;
    std::memmove(buf.data(), buf.data() + begin, held - begin);
    held -= begin;
}

void TManager_DesktopSharer::handleControlMessage(TConnector_TCP& connector, const PRYKF_SharerInfo& sharer,
                                                  std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head) return;
    switch (head->MainType_e8) {
    case kMainQuery:
        if (head->SubType_e16 == kSubNameUpdate)
            if (const auto update = RMessage_SharerLogin::read(message)) sharer->setName(update->Name_ac16);
        break;
    case kMainCommand:
        if (head->SubType_e16 == kSubSenderToHost && sendToHost_) {
            // Copied since the message is a read-only view into the receive buffer, and the
            // receiver field has to change.
            std::vector<uint8_t> copy(message.begin(), message.end());
            // The head's receiver field (offset 16): the host, not this program.
            copy[16] = kComponentHost & 0xFF;
            copy[17] = kComponentHost >> 8;
            sendToHost_(copy);
        }
        break;
    case kMainShare:
        if (const auto cast = RMessage_CastDesktop::read(message)) handleShareControl(connector, sharer, *cast);
        break;
    case kMainForward:
        // Every message of this type keeps the connection from timing out, but only the heartbeat
        // renews HeartTime_u64, by which detectOnline judges the sender.
        connector.RefreshHeartTime();
        if (head->SubType_e16 == kSubHeartbeat) sharer->HeartTime_u64 = now();
        break;
    default:
        break;
    }
}

void TManager_DesktopSharer::handleShareControl(TConnector_TCP& connector, const PRYKF_SharerInfo& sharer,
                                                const RMessage_CastDesktop& m) {
    auto& play = sharer->SharePlayInfo_r;
    // An answer counts only if its key is still waited for and belongs to this very sender, so one
    // sender cannot answer another's request. The shared pointer keeps the entry usable even if
    // the waiting worker erases it now.
    const auto pendingFor = [&](uint64_t key) -> std::shared_ptr<RPendingRequest> {
        std::lock_guard lock(CS_tm);
        const auto it = pending_.find(key);
        if (it == pending_.end() || it->second->SharerKey_u64 != sharer->Key_u64) return nullptr;
        return it->second;
    };
    switch (m.Head_r.SubType_e16) {
    case kSubShareRequest:
        answerShareWish(connector, sharer, m);
        break;
    case kSubShareAccept:
        if (const auto p = pendingFor(m.Info_r.Context_u64)) {
            // The sizes are stored before the subtype, because the worker polls the subtype first
            // and then reads the sizes.
            p->PicWidth_u16 = m.Info_r.PicWidth_u16;
            p->PicHeight_u16 = m.Info_r.PicHeight_u16;
            p->SubType_u16 = kSubShareAccept;
        } else {
            // Nobody waits for this accept, for instance because it came after the time limit, so
            // the stream is marked refused.
            play.StreamIndex_n8 = kLevelRefused;
        }
        break;
    case kSubShareRefuse:
        if (const auto p = pendingFor(m.Info_r.Context_u64))
            p->SubType_u16 = kSubShareRefuse;
        else
            play.StreamIndex_n8 = kLevelRefused;
        break;
    case kSubShareStop:
        if (m.Head_r.Head_r.Kind_u8 == 1) {  // the answer to our stop
            // Clears Sharing_b8, the flag a worker in StopShareDesktop is polling. The host gets
            // no message on this path.
            EndLocally(*sharer);
            break;
        }
        if (m.Head_r.ACK_b8 == 1) {
            auto answer = makeCastAnswer(m, kSubShareStop);
            const auto bytes = answer.bytes();
            connector.SendBuf_AppointSize(bytes.data(), static_cast<int>(bytes.size()), kSendTimeoutMs);
        }
        if (sharer->Sharing_b8) {
            // Taken before EndLocally, which sets the window handle to 0.
            const uint64_t viewer = play.Viewer_ID_u64, window = play.PlayerViewParentHandle_u64;
            EndLocally(*sharer);
            if (usableHandle(viewer) && sendToHost_)
                sendToHost_(makeShareStopped(viewer, window, sharer->Sharer_ID_u64).bytes());
        }
        break;
    default:
        break;
    }
}

void TManager_DesktopSharer::answerShareWish(TConnector_TCP& connector, const PRYKF_SharerInfo& sharer,
                                             const RMessage_CastDesktop& wish) {
    auto& play = sharer->SharePlayInfo_r;
    // The wish must name this receiver and the sender that is logged in on this connector, and no
    // share of that sender may be running.
    bool ok = wish.Info_r.YKFC_ID_u64 == ownId_ && wish.Info_r.Sharer_ID_u64 == sharer->Sharer_ID_u64 &&
              sharer->Connector_Cmd_t.is(connector) && !sharer->Sharing_b8;
    RYKF_SharePlay_ViewerInfo viewer;
    std::optional<int8_t> level;
    if (ok) {
        // Can block this control read for up to 5 s while the host is asked. Without a viewer, or
        // with a window that yields no geometry or level, the wish is refused.
        viewer = GetViewerInfo_SharePlay();
        const auto geometry = viewer.Viewer_ID_u64 && viewer.Viewer_HWND_u64
                                  ? platform::windowGeometry(viewer.Viewer_HWND_u64)
                                  : std::nullopt;
        if (geometry) level = levelForWindow(geometry->width, geometry->height);
        ok = level.has_value();
    }
    auto answer = makeCastAnswer(wish, ok ? kSubShareAccept : kSubShareRefuse);
    answer.Info_r.YKFC_ID_u64 = ownId_;
    if (ok) {
        answer.Info_r.Viewer_ID_u64 = viewer.Viewer_ID_u64;
        answer.Info_r.Port_u16 = ports_.data;
        answer.Info_r.StreamIndex_n8 = *level;
        // Kept because the data connection follows later: onFrame opens the drawing surface on
        // this window handle. Sharing_b8 stays false until that connection is accepted.
        play.Viewer_ID_u64 = viewer.Viewer_ID_u64;
        play.PlayerViewParentHandle_u64 = viewer.Viewer_HWND_u64;
        play.StreamIndex_n8 = *level;
    } else {
        answer.Info_r.StreamIndex_n8 = kLevelRefused;
    }
    const auto bytes = answer.bytes();
    connector.SendBuf_AppointSize(bytes.data(), static_cast<int>(bytes.size()), kSendTimeoutMs);
}

// --- data connection -------------------------------------------------------

void TManager_DesktopSharer::onDataRead(TConnector_TCP& connector) {
    if (connector.ReserveInt_n32c == -1) {
        openDataChannel(connector);
        return;
    }
    const auto sharer = sharerOf(connector);
    if (!sharer || !sharer->valid() || !sharer->SharePlayInfo_r.Connector_Play_t.is(connector)) {
        connector.Close();
        return;
    }
    readFrames(connector, sharer);
}

void TManager_DesktopSharer::openDataChannel(TConnector_TCP& connector) {
    // A request that has arrived only in part stays in the socket for the next read.
    if (connector.ReceiveLength() < static_cast<int>(kCastDesktopSize)) return;
    std::vector<uint8_t> bytes(kCastDesktopSize);
    if (!connector.Receive_AppointSizeData(bytes.data(), static_cast<int>(bytes.size()), 1000)) {
        connector.Close();
        return;
    }
    const auto open = RMessage_CastDesktop::read(bytes);
    if (!open || open->Head_r.SubType_e16 != kSubOpenData) {
        connector.Close();
        return;
    }
    connector.RefreshHeartTime();
    const auto sharer = GetSharer(open->Info_r.Sharer_ID_u64);
    // The picture must come from where the sender logged in: its id alone is no proof.
    const uint32_t from = sharer && sharer->valid() ? sharer->peerAddress() : 0;
    // 0 stands for an unknown sender, a dropped one, or one without a live control connection; all
    // of them are refused like a wrong address.
    if (from == 0 || from != connector.Addr_u32p()) {
        const auto refused = makeCastAnswer(*open, kSubDataRefused).bytes();
        connector.SendBuf_AppointSize(refused.data(), static_cast<int>(refused.size()), kDataAnswerTimeoutMs);
        connector.ResetTimeOut(kFailedTimeoutSeconds);
        return;
    }
    auto& play = sharer->SharePlayInfo_r;
    const auto& info = open->Info_r;
    {
        // Locked because an earlier data connection may still be in readFrames. The new splitter
        // takes its size from the picture and drops a frame left half received; the heart time of
        // 0 makes the first data start the count.
        std::lock_guard lock(play.streamMutex);
        play.Viewer_ID_u64 = info.Viewer_ID_u64;
        play.StreamIndex_n8 = info.StreamIndex_n8;
        play.FrameRate_u8 = info.FrameRate_u8;
        play.PicWidth_u16 = info.PicWidth_u16;
        play.PicHeight_u16 = info.PicHeight_u16;
        play.HeartTime_u64 = 0;
        play.StreamBuf_t = std::make_unique<TFrameSplitter>(frameBufferSize(info.PicWidth_u16, info.PicHeight_u16));
    }
    const int32_t number = nextBinding();
    {
        std::lock_guard lock(CS_tm);
        bindings_[number] = sharer;
    }
    connector.ReserveInt_n32c = number;
    play.Connector_Play_t.bind(connector, number);
    connector.SetRecvBufSize(kDataReceiveBuffer);
    const auto accepted = makeCastAnswer(*open, kSubDataAccepted).bytes();
    if (connector.SendBuf_AppointSize(accepted.data(), static_cast<int>(accepted.size()), kDataAnswerTimeoutMs)) {
        // Set only after the accept went out. A worker in requestShare waits for this flag
        // together with the live connection bound above.
        sharer->Sharing_b8 = true;
        connector.ResetTimeOut(kDataTimeoutSeconds);
    } else {
        play.Connector_Play_t.clear();
        connector.ResetTimeOut(kFailedTimeoutSeconds);
    }
}

void TManager_DesktopSharer::readFrames(TConnector_TCP& connector, const PRYKF_SharerInfo& sharer) {
    auto& play = sharer->SharePlayInfo_r;
    play.Reading_b8 = true;
    struct Leave {
        // Clears Reading_b8 on every way out. It is declared before the lock and so destroyed
        // after it: once EndLocally sees the flag drop, this call has released streamMutex.
        std::atomic<bool>& flag;
        ~Leave() { flag = false; }
    } leave{play.Reading_b8};
    std::lock_guard lock(play.streamMutex);
    if (!play.StreamBuf_t) {
        connector.Close();
        return;
    }
    auto& splitter = *play.StreamBuf_t;
    const auto idle = splitter.idle();
    const int n = connector.ReceiveBuf(idle.data(), static_cast<int>(std::min<size_t>(idle.size(), INT32_MAX)));
    if (n > 0) splitter.added(static_cast<size_t>(n));
    if (splitter.held() <= csrv::kFrameHeadSize) return;
    const uint64_t t = now();
    // Starts the count at the first data, or anew if the clock reads lower than the stored time.
    if (play.HeartTime_u64 == 0 || t < play.HeartTime_u64) play.HeartTime_u64 = t;
    // Renews the connection's heart time about every 3 s of flowing data rather than on each read:
    // counted from 1000, the next renewal comes at 4001 or later. That stays below
    // kDataTimeoutSeconds.
    if (t - play.HeartTime_u64 > kFlowHeartMs) {
        connector.RefreshHeartTime();
        play.HeartTime_u64 = t;
    }
    splitter.split([&](const csrv::REncodedFrameHead& head, std::span<const uint8_t> frame) {
        onFrame(*sharer, head, frame);
    });
}

void TManager_DesktopSharer::onFrame(RYKF_SharerInfo& sharer, const csrv::REncodedFrameHead& head,
                                     std::span<const uint8_t> frame) {
    auto& play = sharer.SharePlayInfo_r;
    // One read can bring several frames; once the connection is closed or unbound, the remaining
    // ones are skipped.
    if (!play.Connector_Play_t.live()) return;
    auto& decoder = play.Decoder_t;
    // A new size or codec needs a fresh decoder. When a stream goes from 1280x720 to 1920x1080,
    // the decoder closes here and frames are dropped until a key frame of the new size opens it
    // again. After EndLocally the stored sizes are 0, and closing a closed decoder does nothing.
    if (head.PicWidth_u16 != play.DecodedWidth_u16 || head.PicHeight_u16 != play.DecodedHeight_u16 ||
        head.EncodeKind_u8 != play.EncodeKind_u8)
        decoder.Close_Video();
    if (!decoder.OpenVideo_b8p()) {
        if (head.FrameType_u8 != csrv::kFrameTypeKey) return;
        if (!decoder.Open_Video(head.EncodeKind_u8 != 0 ? kCodecIdHevc : kCodecIdH264, false)) return;
        play.EncodeKind_u8 = head.EncodeKind_u8;
        play.DecodedWidth_u16 = head.PicWidth_u16;
        play.DecodedHeight_u16 = head.PicHeight_u16;
    }
    const auto payload = frame.subspan(csrv::kFrameHeadSize);
    decodeAll(decoder, payload.data(), payload.size(), [&](const RDecodedPicture& p) {
        auto& d3d = play.Direct3D_t;
        // The surface opens with the first decoded picture. If that fails, this picture is dropped
        // and the next one tries again, and a failed draw closes the surface so that it too is
        // opened anew.
        if (!d3d.Opened_b8p() && !d3d.OpenD3D(play.PlayerViewParentHandle_u64, sharer.Key_u64)) return;
        // The surface keeps Cr right after Y: the third plane goes first.
        if (d3d.StretchDraw(p.width, p.height, p.YData, p.YLineSize, p.VData, p.VLineSize, p.UData,
                            p.ULineSize) != 0)
            d3d.CloseD3D();
    });
}

void TManager_DesktopSharer::onResize(RYKF_SharerInfo& sharer, uint16_t width, uint16_t height) {
    auto& play = sharer.SharePlayInfo_r;
    const auto level = levelForWindow(width, height);
    // Levels stand for ranges of window sizes, so a resize within the same level sends nothing.
    // The new level is stored before the send, which keeps further resize calls from repeating the
    // message.
    if (!level || *level == play.StreamIndex_n8) return;
    play.StreamIndex_n8 = *level;
    auto info = infoFor(sharer);
    const auto bytes =
        makeCastDesktop(kSubLevelChange, kComponentShareReceiver, kComponentSharingSender, info, 0, 0).bytes();
    sendOnControl(sharer, bytes, kSendTimeoutMs);
}

// --- start and stop --------------------------------------------------------

void TManager_DesktopSharer::post(uint64_t sharerId, std::function<void(RYKF_SharerInfo&)> job) {
    // Held until the job is queued, so FreeSharer cannot take the worker away in between.
    std::lock_guard lock(CS_tm);
    PRYKF_SharerInfo sharer;
    for (const auto& s : List_Sharer_tm)
        if (s->Sharer_ID_u64 == sharerId) sharer = s;
    if (!sharer) return;
    const auto worker = workers_.find(sharer->Key_u64);
    if (worker == workers_.end()) return;
    // A queued job does not keep a dropped sender alive; it finds the record gone or invalid and
    // does nothing.
    std::weak_ptr<RYKF_SharerInfo> weak = sharer;
    worker->second->post([weak, job = std::move(job)] {
        if (const auto s = weak.lock(); s && s->valid()) job(*s);
    });
}

void TManager_DesktopSharer::PostStart(uint64_t sharerId, RYKF_SharePlay_ViewerInfo viewer) {
    post(sharerId, [this, viewer](RYKF_SharerInfo& s) { StartShareDesktop(s, viewer); });
}

void TManager_DesktopSharer::PostStop(uint64_t sharerId) {
    post(sharerId, [this](RYKF_SharerInfo& s) { StopShareDesktop(s); });
}

// Runs on the sender's worker and may take about 8 s: up to 4 s for the sender's answer and
// another 4 s for its data connection. The request carries a fresh key in Context_u64, by which
// handleShareControl finds the entry to fill in.
bool TManager_DesktopSharer::requestShare(RYKF_SharerInfo& sharer, bool again) {
    auto& play = sharer.SharePlayInfo_r;
    if (!sharer.Connector_Cmd_t.live()) return false;
    const auto geometry = platform::windowGeometry(play.PlayerViewParentHandle_u64);
    const auto level = geometry ? levelForWindow(geometry->width, geometry->height) : std::nullopt;
    if (!level) return false;
    if (again) {
        // When a share is renewed, the old data connection is unbound first, so the wait below
        // cannot mistake it for the new one.
        if (TConnector_TCP* old = play.Connector_Play_t.live()) old->Close();
        play.Connector_Play_t.clear();
    }
    auto pending = std::make_shared<RPendingRequest>();
    pending->SharerKey_u64 = sharer.Key_u64;
    uint64_t key;
    {
        std::lock_guard lock(CS_tm);
        key = ++nextKey_;
        // Entered before the request goes out, because the answer arrives on another thread and
        // may come at once.
        pending_[key] = pending;
    }
    play.StreamIndex_n8 = *level;
    auto info = infoFor(sharer);
    info.Context_u64 = key;
    info.FrameRate_u8 = 0;
    // Zeroed only in the copy that is sent; the share's own sizes change when an accept brings new
    // ones.
    info.PicWidth_u16 = info.PicHeight_u16 = 0;
    const auto request =
        makeCastDesktop(kSubShareRequest, kComponentShareReceiver, kComponentSharingSender, info, 0, 1).bytes();
    const auto gone = [&] { return stop_.load() || !sharer.valid(); };
    bool answered = false;
    if (sendOnControl(sharer, request, kSendTimeoutMs)) {
        answered = pollFor(
            kAnswerTries,
            [&] {
                const uint16_t sub = pending->SubType_u16;
                return sub == kSubShareRefuse ||
                       (sub == kSubShareAccept && pending->PicWidth_u16 != 0 && pending->PicHeight_u16 != 0);
            },
            gone);
    }
    {
        std::lock_guard lock(CS_tm);
        // From here on an answer to this key counts as late.
        pending_.erase(key);
    }
    if (answered && pending->SubType_u16 == kSubShareAccept) {
        play.PicWidth_u16 = pending->PicWidth_u16.load();
        play.PicHeight_u16 = pending->PicHeight_u16.load();
        // The result of this wait is not needed, since the return below tests the whole state
        // afresh.
        pollFor(kAnswerTries, [&] { return sharer.Sharing_b8 && play.Connector_Play_t.live() != nullptr; }, gone);
    } else if (answered) {
        play.StreamIndex_n8 = kLevelRefused;
    }
    return sharer.Sharing_b8 && play.StreamIndex_n8 >= 0 && play.PicWidth_u16 != 0 && play.PicHeight_u16 != 0 &&
           play.Connector_Play_t.live() != nullptr;
}

bool TManager_DesktopSharer::StartShareDesktop(RYKF_SharerInfo& sharer, const RYKF_SharePlay_ViewerInfo& viewer) {
    auto& play = sharer.SharePlayInfo_r;
    if (!sharer.valid() || sharer.Sharing_b8 || !viewer.Viewer_ID_u64 || !viewer.Viewer_HWND_u64 ||
        !sharer.Connector_Cmd_t.live())
        return false;
    const auto geometry = platform::windowGeometry(viewer.Viewer_HWND_u64);
    if (!geometry || geometry->width <= 0 || geometry->height <= 0) return false;
    // Stored before the request, because requestShare measures this window and infoFor copies this
    // viewer id.
    play.Viewer_ID_u64 = viewer.Viewer_ID_u64;
    play.PlayerViewParentHandle_u64 = viewer.Viewer_HWND_u64;
    if (requestShare(sharer, false)) return true;
    // The data connection may have been accepted although the start as a whole failed, so the flag
    // and the connection are both taken back.
    sharer.Sharing_b8 = false;
    play.StreamIndex_n8 = kLevelNone;
    play.PicWidth_u16 = play.PicHeight_u16 = 0;
    if (TConnector_TCP* data = play.Connector_Play_t.live()) data->Close();
    play.Connector_Play_t.clear();
    return false;
}

void TManager_DesktopSharer::sendShareStop(RYKF_SharerInfo& sharer, bool wantAnswer) {
    auto info = infoFor(sharer);
    const auto bytes = makeCastDesktop(kSubShareStop, kComponentShareReceiver, kComponentSharingSender, info, 0,
                                       wantAnswer ? 1 : 0)
                           .bytes();
    if (wantAnswer) {
        sendOnControl(sharer, bytes, kSendTimeoutMs);
    } else if (TConnector_TCP* c = sharer.Connector_Cmd_t.live()) {
        c->SendBuf(bytes.data(), static_cast<int>(bytes.size()));
    }
}

// The result tells that a share was running, not that the sender answered: after about 8 s without
// an answer the share ends here all the same.
bool TManager_DesktopSharer::StopShareDesktop(RYKF_SharerInfo& sharer) {
    if (!sharer.Sharing_b8) return false;
    sendShareStop(sharer, true);
    pollFor(kStopTries, [&] { return !sharer.Sharing_b8; }, [&] { return stop_.load() || !sharer.valid(); });
    // Also needed after an answer: the control handler clears Sharing_b8 at the start of its own
    // EndLocally, and endMutex makes this call wait until that cleanup is done.
    EndLocally(sharer);
    return true;
}

bool TManager_DesktopSharer::StopShareDesktop(uint64_t viewerId) {
    const auto sharer = GetSharer_Sharing(viewerId);
    return sharer && StopShareDesktop(*sharer);
}

// Ends a share without waiting for the sender, which detectOnline calls for one that fell silent,
// and tells the host that the viewer is free.
void TManager_DesktopSharer::StopBySender(RYKF_SharerInfo& sharer) {
    if (!sharer.Sharing_b8) return;
    auto& play = sharer.SharePlayInfo_r;
    sendShareStop(sharer, false);
    const uint64_t viewer = play.Viewer_ID_u64, window = play.PlayerViewParentHandle_u64;
    EndLocally(sharer);
    // The host reads 0 and all-ones as every viewer.
    if (usableHandle(viewer) && sendToHost_) sendToHost_(makeShareStopped(viewer, window, sharer.Sharer_ID_u64).bytes());
}

// The order matters: the flag falls first, closing the connection keeps new frames from coming,
// and the stream state is reset once the reader has left. It can run repeatedly, but not from
// within readFrames, where it would wait for its own caller to leave.
void TManager_DesktopSharer::EndLocally(RYKF_SharerInfo& sharer) {
    std::lock_guard end(sharer.endMutex);
    auto& play = sharer.SharePlayInfo_r;
    sharer.Sharing_b8 = false;
    if (TConnector_TCP* data = play.Connector_Play_t.live()) data->Close();
    // Has no abort, not even at program end, because the reader may still be using the splitter,
    // decoder and surface cleared below. If the tries run out, streamMutex still holds the cleanup
    // back.
    pollFor(kReaderLeaveTries, [&] { return !play.Reading_b8; }, [] { return false; });
    {
        std::lock_guard lock(play.streamMutex);
        play.Connector_Play_t.clear();
        play.StreamBuf_t.reset();
        play.StreamIndex_n8 = kLevelNone;
        play.FrameRate_u8 = 0;
        play.PicWidth_u16 = play.PicHeight_u16 = 0;
        play.EncodeKind_u8 = 0;
        play.DecodedWidth_u16 = play.DecodedHeight_u16 = 0;
        play.PlayerViewParentHandle_u64 = 0;
        play.Direct3D_t.CloseD3D();
        play.Decoder_t.Close_Video();
        play.Decoder_t.Close_Audio();
    }
}

RYKF_SharePlay_ViewerInfo TManager_DesktopSharer::GetViewerInfo_SharePlay() {
    RYKF_SharePlay_ViewerInfo info;
    TClientSocket_UDP socket;
    const auto query = makeViewerQuery();
    if (socket.SendBuffer("127.0.0.1", ports_.host, query.data(), static_cast<int32_t>(query.size())) !=
        static_cast<int32_t>(query.size()))
        return info;
    const uint64_t deadline = now() + kViewerQueryTimeoutMs;
    uint8_t buffer[512];
    for (uint64_t t = now(); t < deadline; t = now()) {
        sockaddr_in from{};
        // Each receive gets only the time that is left, so unrelated datagrams cannot stretch the
        // limit: if one arrives after 2000 ms, the next wait lasts at most 3000 ms.
        const int32_t n = socket.ReceiveBuffer(buffer, sizeof buffer, from, static_cast<uint32_t>(deadline - t));
        if (n <= 0) break;
        // Only the host's own port on this PC may answer; other datagrams are skipped and the wait
        // goes on.
        if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK) || common::net::hostPort(from) != ports_.host) continue;
        if (const auto answer = RMessage_ViewerAnswer::read(std::span<const uint8_t>(buffer, size_t(n)))) {
            info.Viewer_ID_u64 = answer->ViewerID_u64;
            info.Viewer_HWND_u64 = answer->ViewerWindow_u64;
            break;
        }
    }
    return info;
}

bool TManager_DesktopSharer::SendToSharingSender(uint64_t viewerId, std::span<const uint8_t> message) {
    const auto sharer = GetSharer_Sharing(viewerId);
    if (!sharer) return false;
    const TConnector_TCP* control = sharer->Connector_Cmd_t.live();
    if (!control) return false;
    // The IP address comes from the live control connection and the port from the sender's login,
    // as remote input travels by UDP beside the TCP connection.
    sockaddr_in to = control->SocketAddr_rp();
    to.sin_port = htons(sharer->UDPServerPort_u16);
    const auto size = static_cast<int32_t>(message.size());
    return sharer->UDPClient_t.SendBuffer(to, message.data(), size) == size;
}

// --- online detection ------------------------------------------------------

void TManager_DesktopSharer::detectOnline() {
    while (!stop_) {
        if (!platform::SleepUnless(stop_, 101 * 10)) return;
        std::vector<PRYKF_SharerInfo> all;
        {
            std::lock_guard lock(CS_tm);
            // A copy, because the loops below sleep, post and free senders, which must not happen
            // under CS_tm.
            all = List_Sharer_tm;
        }
        for (const auto& s : all) {
            const auto& play = s->SharePlayInfo_r;
            // Picks senders whose share runs without a live data connection although their last
            // heartbeat is at most 7 s old. The exchange stands last, so the flag is set only when
            // all other conditions hold, and a request already queued is not queued twice.
            if (!s->valid() || !s->Sharing_b8 || !s->Connector_Cmd_t.live() || !usableHandle(play.Viewer_ID_u64) ||
                !usableHandle(play.PlayerViewParentHandle_u64) || play.Connector_Play_t.live() ||
                now() - s->HeartTime_u64 > kRerequestHeartMs || s->rerequestQueued.exchange(true))
                continue;
            // Left to the worker because requestShare can wait for seconds, which would hold up
            // the check of all other senders.
            post(s->Sharer_ID_u64, [this](RYKF_SharerInfo& sharer) {
                sharer.rerequestQueued = false;
                // Tested again, since the share may have ended or its data connection returned
                // while the job was queued.
                if (!sharer.Sharing_b8 || sharer.SharePlayInfo_r.Connector_Play_t.live()) return;
                if (!requestShare(sharer, true)) {
                    // Sharing_b8 is left alone, so a later pass can ask again as long as the
                    // heartbeat is recent.
                    sharer.SharePlayInfo_r.PicWidth_u16 = sharer.SharePlayInfo_r.PicHeight_u16 = 0;
                    sharer.SharePlayInfo_r.Connector_Play_t.clear();
                }
            });
            if (!platform::SleepUnless(stop_, 50)) return;
        }
        for (const auto& s : all) {
            // A sender silent for 8 s is no longer asked for a new data connection but is still
            // kept; past 10 s it is dropped.
            if (now() - s->HeartTime_u64 <= kSilentMs) continue;
            gLog.info("sender %llu fell silent: dropped", static_cast<unsigned long long>(s->Sharer_ID_u64));
            StopBySender(*s);
            FreeSharer(s);
            if (!platform::SleepUnless(stop_, 5)) return;
        }
    }
}

// The caller must pass a pointer of its own, not a reference to the list's element: the erase
// below removes that one, and the record is still used afterwards.
void TManager_DesktopSharer::FreeSharer(const PRYKF_SharerInfo& sharer) {
    sharer->Sign_u32 = 0;
    std::unique_ptr<TSharerWorker> worker;
    {
        std::lock_guard lock(CS_tm);
        std::erase(List_Sharer_tm, sharer);
        // Removes all numbers this sender was bound under, and sweeps out those whose records are
        // gone.
        std::erase_if(bindings_, [&](const auto& b) {
            const auto bound = b.second.lock();
            return !bound || bound == sharer;
        });
        if (const auto it = workers_.find(sharer->Key_u64); it != workers_.end()) {
            // Moved out so that its thread is joined after CS_tm is released; a running job may
            // need that lock, and joining while holding it would then never end.
            worker = std::move(it->second);
            workers_.erase(it);
        }
    }
    worker.reset();  // a start or stop in progress ends at its next poll
    if (TConnector_TCP* control = sharer->Connector_Cmd_t.live()) control->Close();
    // Comes after the worker has ended, so no start or stop job can set the stream state again
    // behind this cleanup.
    EndLocally(*sharer);
}

}  // namespace receiver
